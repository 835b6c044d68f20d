# Static check of one Windows binary, run as a test (cmake -P), with nothing executed:
#   -DOBJDUMP=<mingw objdump> -DBINARY=<file> -DMACHINE=i386|x86-64 [-DBASE=<KXD base name>]
#   [-DTEST_IMPORTS=ON] (a test's library, which may import the tests' own DLLs)
#   [-DSUBSYSTEM="Windows GUI"|"Windows CUI"] (a windowed or a console program)
# Fails unless the file is a PE image for MACHINE, imports nothing but system DLLs (the
# static runtime leaves no mingw DLL to ship), and, for a driver library, exports exactly
# its seven operations <BASE>_Version ... _Error under their bare names: a 32-bit stdcall
# name decorated with @<bytes> would not be found by the program.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${BINARY} OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "objdump failed on ${BINARY}")
endif()

if(MACHINE STREQUAL "i386")
    set(format "pei-i386")
else()
    set(format "pei-x86-64")
endif()
if(NOT listing MATCHES "file format ${format}")
    string(REGEX MATCH "file format [^\n]*" found "${listing}")
    message(FATAL_ERROR "${BINARY}: ${found}, expected ${format}")
endif()

if(DEFINED SUBSYSTEM)
    string(REGEX MATCH "Subsystem[ \t]+[0-9a-fA-F]+[ \t]+\\(([^)]*)\\)" found "${listing}")
    if(NOT CMAKE_MATCH_1 STREQUAL SUBSYSTEM)
        message(FATAL_ERROR "${BINARY}: subsystem '${CMAKE_MATCH_1}', expected '${SUBSYSTEM}'")
    endif()
endif()

# What every Windows installation has.
set(system_dlls advapi32.dll kernel32.dll msvcrt.dll shell32.dll user32.dll ws2_32.dll
                gdi32.dll comctl32.dll comdlg32.dll ole32.dll oleaut32.dll)
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${listing}")
if(TEST_IMPORTS)
    set(imports "")
endif()
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(STRIP "${dll}" dll)
    string(TOLOWER "${dll}" dll)
    if(NOT dll IN_LIST system_dlls)
        message(FATAL_ERROR "${BINARY} imports ${dll}, not a system DLL")
    endif()
endforeach()

if(DEFINED BASE)
    # The export name table: lines "[   n] Name" after its heading, up to the next blank line.
    string(FIND "${listing}" "[Ordinal/Name Pointer] Table" start)
    if(start EQUAL -1)
        message(FATAL_ERROR "${BINARY} exports nothing")
    endif()
    string(SUBSTRING "${listing}" ${start} -1 table)
    string(REGEX REPLACE "\n[ \t]*\n.*" "" table "${table}")
    string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" entries "${table}")
    set(names "")
    foreach(entry IN LISTS entries)
        string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${entry}")
        string(STRIP "${name}" name)
        list(APPEND names "${name}")
    endforeach()
    list(SORT names)
    set(expected ${BASE}_Done ${BASE}_Error ${BASE}_GetConfig ${BASE}_Init ${BASE}_Send
                 ${BASE}_SetConfig ${BASE}_Version)
    if(NOT names STREQUAL expected)
        message(FATAL_ERROR "${BINARY} exports: ${names}")
    endif()
endif()
