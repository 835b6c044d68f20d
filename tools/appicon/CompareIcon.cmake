# Regenerates the program icon and compares it with the committed one, byte for byte:
#   cmake -DTOOL=<ostrevan-appicon> -DOUTPUT=<file> -DCOMMITTED=<Ostrevan.ico> -P CompareIcon.cmake
execute_process(COMMAND ${TOOL} ${OUTPUT} RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ostrevan-appicon failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${COMMITTED}
                RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "${COMMITTED} no longer matches the About box's picture. Regenerate: "
                        "cp ${OUTPUT} ${COMMITTED}")
endif()
