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

# A driver library (stand-in or test fake) exports its seven operations <base>_* and nothing
# else. On Windows they are the dllexport functions, under their bare names: --kill-at drops
# the @<bytes> that 32-bit stdcall adds, as the maker's libraries and the binding have them.
# Elsewhere a version script keeps every other symbol, of any linked library, inside.
function(ostrevan_driver_library_exports target base)
    if(WIN32)
        target_link_options(${target} PRIVATE -Wl,--kill-at)
        set_target_properties(${target} PROPERTIES PREFIX "" IMPORT_PREFIX "" IMPORT_SUFFIX ".a")
        return()
    endif()
    set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${base}.map)
    file(WRITE ${version_script} "{ global: ${base}_*; local: *; };\n")
    target_link_options(${target} PRIVATE -Wl,--version-script=${version_script}
                                          -Wl,--exclude-libs,ALL)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${version_script})
endfunction()
