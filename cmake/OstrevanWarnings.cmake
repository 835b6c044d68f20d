# Warning set shared by every target of the project.
function(ostrevan_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(OSTREVAN_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# Includes a subdirectory only once it holds a CMakeLists.txt, so that a unit can be
# added to the tree without touching its parent.
function(ostrevan_add_subdirectories)
    foreach(dir IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()
