# Static check of Ostrevan.exe's resources, run as a test (cmake -P) with nothing executed,
# so that the 32-bit build has it too:
#   -DOBJDUMP=<mingw objdump> -DWINDRES=<mingw windres> -DBINARY=<Ostrevan.exe>
# The image must have a resource section, and windres, reading the resources back out of it,
# must find the version record's numbers and plain-ASCII texts, a group of four icons and the
# manifest. The Czech texts are compared exactly by the win64 test under Wine, which reads the
# 32-bit executable as well once it is built.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -h ${BINARY} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
if(failed OR NOT sections MATCHES "\\.rsrc")
    message(FATAL_ERROR "${BINARY} has no resource section")
endif()
execute_process(COMMAND ${WINDRES} -i ${BINARY} -O rc OUTPUT_VARIABLE script
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "windres cannot read the resources of ${BINARY}")
endif()
foreach(expected
        "FILEVERSION 3, 0, 0, 0"
        "PRODUCTVERSION 3, 0, 0, 0"
        "VALUE \"FileVersion\", \"3.0.0.0\""
        "VALUE \"ProductVersion\", \"3.00\""
        "VALUE \"InternalName\", \"Ostrevan\""
        "VALUE \"OriginalFilename\", \"Ostrevan\""
        "VALUE \"ProductName\", \"QV-815A, QV-817A\""
        "VALUE \"Translation\", 0x405, 1200"
        "RT_GROUP_ICON"
        "Has 4 elements"
        "1 24 /* RT_MANIFEST */"
        "level=\"\"asInvoker\"\""
        "name=\"\"Microsoft.Windows.Common-Controls\"\" version=\"\"6.0.0.0\"\"")
    string(FIND "${script}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${BINARY}: no ${expected} among its resources")
    endif()
endforeach()
