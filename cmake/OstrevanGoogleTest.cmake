# GoogleTest for the tests: the system's package on a native build; for a cross build,
# Debian's source package built with the same toolchain, under the names the package gives.
if(NOT CMAKE_CROSSCOMPILING)
    find_package(GTest REQUIRED)
    include(GoogleTest)
    return()
endif()

set(OSTREVAN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT EXISTS ${OSTREVAN_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found in ${OSTREVAN_GOOGLETEST_SOURCE} "
                        "(Debian package googletest)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${OSTREVAN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(library gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${library})
        add_library(GTest::${library} ALIAS ${library})
    endif()
endforeach()

# Under the emulator (Wine) every start of a program costs about a second: a test program
# runs as one test, all its cases in one start, instead of one start per case.
include(GoogleTest)
function(gtest_discover_tests target)
    cmake_parse_arguments(PARSE_ARGV 1 discover ""
        "TEST_PREFIX;TEST_SUFFIX;WORKING_DIRECTORY;DISCOVERY_TIMEOUT;DISCOVERY_MODE;TEST_LIST"
        "EXTRA_ARGS;PROPERTIES")
    set(name ${discover_TEST_PREFIX}${target}${discover_TEST_SUFFIX})
    add_test(NAME ${name} COMMAND ${target} ${discover_EXTRA_ARGS})
    if(discover_WORKING_DIRECTORY)
        set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${discover_WORKING_DIRECTORY})
    endif()
    if(discover_PROPERTIES)
        set_tests_properties(${name} PROPERTIES ${discover_PROPERTIES})
    endif()
endfunction()

# The emulator's prefix is made by the build, once, not by the first test that needs it, for
# the build's word size: a 32-bit prefix has no 64-bit part.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(prefix_architecture win32)
    else()
        set(prefix_architecture win64)
    endif()
    # The window tests' prefix (tests/ui/win32, tests/windows/gui).
    math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
    set(OSTREVAN_WINE_GUI_PREFIX ${CMAKE_BINARY_DIR}/wine${bits}-gui-prefix)
    add_custom_target(ostrevan_emulator_prefix ALL
        COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --prepare ${prefix_architecture}
        COMMENT "Preparing the Wine prefix")
endif()
