# Windows: the library search, the executable's folder and the shell's start of a program,
# through a probe program started in a current folder of its own. Opening a document is not
# tested: under Wine it would hand the document to the Linux desktop.
set(search_dir ${CMAKE_CURRENT_BINARY_DIR}/library-search)
add_executable(platform_tests ${CMAKE_CURRENT_LIST_DIR}/LibrarySearchTest.cpp)
target_link_libraries(platform_tests PRIVATE ostrevan_platform ostrevan_test_support_base
                                             GTest::gtest_main)
target_compile_definitions(platform_tests PRIVATE LIBRARY_SEARCH_DIR="${search_dir}")
ostrevan_warnings(platform_tests)
gtest_discover_tests(platform_tests TEST_PREFIX "platform.")

foreach(place planted beside)
    add_library(${place}_library MODULE ${CMAKE_CURRENT_LIST_DIR}/../probe/MarkingLibrary.cpp)
    set_target_properties(${place}_library PROPERTIES
        PREFIX "" SUFFIX "" OUTPUT_NAME KXD330.DLL LIBRARY_OUTPUT_DIRECTORY ${search_dir}/${place})
    ostrevan_warnings(${place}_library)
    add_dependencies(platform_tests ${place}_library)
endforeach()
target_compile_definitions(planted_library PRIVATE MARK_NAME="planted.mark")
target_compile_definitions(beside_library PRIVATE MARK_NAME="genuine.mark")

add_executable(library_probe ${CMAKE_CURRENT_LIST_DIR}/LibraryProbe.cpp)
set_target_properties(library_probe PROPERTIES
    OUTPUT_NAME library-probe RUNTIME_OUTPUT_DIRECTORY ${search_dir}/alone)
target_link_libraries(library_probe PRIVATE ostrevan_platform)
ostrevan_warnings(library_probe)
add_dependencies(platform_tests library_probe)
