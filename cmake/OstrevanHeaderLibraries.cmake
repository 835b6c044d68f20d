# CLI11 (the terminal tool's command line) and nlohmann::json (its --json output, and the
# tests that read it): header-only Debian packages, as the targets ostrevan::cli11 and
# ostrevan::json.
#
# A native build uses the packages' own CMake files. A cross build must not search the host's
# /usr/include, which holds the host C library's headers: it gets a folder of its own in the
# build tree with copies of just these two header trees.
if(TARGET ostrevan::cli11)
    return()
endif()

add_library(ostrevan_cli11 INTERFACE)
add_library(ostrevan_json INTERFACE)
add_library(ostrevan::cli11 ALIAS ostrevan_cli11)
add_library(ostrevan::json ALIAS ostrevan_json)

if(NOT CMAKE_CROSSCOMPILING)
    find_package(CLI11 2 REQUIRED)
    find_package(nlohmann_json 3 REQUIRED)
    target_link_libraries(ostrevan_cli11 INTERFACE CLI11::CLI11)
    target_link_libraries(ostrevan_json INTERFACE nlohmann_json::nlohmann_json)
    return()
endif()

set(OSTREVAN_HOST_HEADERS /usr/include CACHE PATH
    "Where the host's CLI11 (CLI/) and nlohmann::json (nlohmann/) headers lie")
set(copied_headers ${CMAKE_BINARY_DIR}/header-libraries/include)
foreach(tree CLI nlohmann)
    if(NOT EXISTS ${OSTREVAN_HOST_HEADERS}/${tree})
        message(FATAL_ERROR "${OSTREVAN_HOST_HEADERS}/${tree} not found "
                            "(Debian packages libcli11-dev and nlohmann-json3-dev)")
    endif()
    # Copied afresh at each configure, so that a package update reaches the cross build too.
    file(REMOVE_RECURSE ${copied_headers}/${tree})
    file(COPY ${OSTREVAN_HOST_HEADERS}/${tree} DESTINATION ${copied_headers})
endforeach()
# SYSTEM: the project's warning set is for its own code.
target_include_directories(ostrevan_cli11 SYSTEM INTERFACE ${copied_headers})
target_include_directories(ostrevan_json SYSTEM INTERFACE ${copied_headers})
