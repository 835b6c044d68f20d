# Fails unless the library exports exactly the seven operations <BASE>_Version ... _Error:
# libraries loaded one after another must never share another symbol.
execute_process(COMMAND nm -D --defined-only --format=posix ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "(^|\n)[^ \n]+" names "${listing}")
list(TRANSFORM names STRIP)
list(SORT names)
set(expected ${BASE}_Done ${BASE}_Error ${BASE}_GetConfig ${BASE}_Init ${BASE}_Send
             ${BASE}_SetConfig ${BASE}_Version)
if(NOT names STREQUAL expected)
    message(FATAL_ERROR "${LIBRARY} exports: ${names}")
endif()
