# Checks of the Windows binaries that need no execution, so that they run in every build,
# the 32-bit one included (whose programs only run under an emulated 32-bit Wine): machine
# type, imports of system DLLs only, the driver libraries' bare export names.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(OSTREVAN_PE_MACHINE i386)
else()
    set(OSTREVAN_PE_MACHINE x86-64)
endif()

# ostrevan_check_windows_binary(<test name> <target> [BASE <base>] [SUBSYSTEM <name>]
#                               [TEST_IMPORTS])
function(ostrevan_check_windows_binary name target)
    cmake_parse_arguments(PARSE_ARGV 2 check "TEST_IMPORTS" "BASE;SUBSYSTEM" "")
    set(arguments -DOBJDUMP=${CMAKE_OBJDUMP} -DBINARY=$<TARGET_FILE:${target}>
                  -DMACHINE=${OSTREVAN_PE_MACHINE})
    if(check_BASE)
        list(APPEND arguments -DBASE=${check_BASE})
    endif()
    if(check_SUBSYSTEM)
        list(APPEND arguments "-DSUBSYSTEM=${check_SUBSYSTEM}")
    endif()
    if(check_TEST_IMPORTS)
        list(APPEND arguments -DTEST_IMPORTS=ON)
    endif()
    add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} ${arguments}
                                  -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowsBinary.cmake)
    set_tests_properties(${name} PROPERTIES LABELS static)
endfunction()

foreach(program Ostrevan ostrevan-headless ostrevan-cli)
    ostrevan_check_windows_binary(windows.${program}.ImportsOnlySystemDlls ${program})
endforeach()
# The program opens its own windows and no console; the headless one and the terminal tool
# write to their console.
ostrevan_check_windows_binary(windows.Ostrevan.IsAWindowedProgram Ostrevan
                              SUBSYSTEM "Windows GUI")
foreach(program ostrevan-headless ostrevan-cli)
    ostrevan_check_windows_binary(windows.${program}.IsAConsoleProgram ${program}
                                  SUBSYSTEM "Windows CUI")
endforeach()
foreach(target IN LISTS OSTREVAN_DRIVER_LIBRARY_TARGETS)
    string(REGEX REPLACE "^ostrevan_(kxd|sim)_" "" base ${target})
    ostrevan_check_windows_binary(windows.${base}.ExportsItsSevenOperationsUndecorated ${target}
                                  BASE ${base})
endforeach()

add_test(NAME windows.Ostrevan.HasItsVersionRecordIconAndManifest
         COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DWINDRES=${CMAKE_RC_COMPILER}
                 -DBINARY=$<TARGET_FILE:Ostrevan>
                 -P ${PROJECT_SOURCE_DIR}/cmake/CheckProgramResources.cmake)
set_tests_properties(windows.Ostrevan.HasItsVersionRecordIconAndManifest PROPERTIES LABELS static)
