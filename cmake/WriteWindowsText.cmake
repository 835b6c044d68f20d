# cmake -DINPUT=<UTF-8 text with LF> -DOUTPUT=<file> -P WriteWindowsText.cmake: writes the
# text as Windows expects the program's text files, in Windows-1250 with CR LF. iconv (libc)
# does the code page and fails on a character that Windows-1250 lacks.
cmake_minimum_required(VERSION 3.25)
file(READ ${INPUT} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT}.utf8 "${text}")
execute_process(COMMAND iconv -f UTF-8 -t WINDOWS-1250 ${OUTPUT}.utf8
                OUTPUT_FILE ${OUTPUT}.new RESULT_VARIABLE failed)
file(REMOVE ${OUTPUT}.utf8)
if(failed)
    file(REMOVE ${OUTPUT}.new)
    message(FATAL_ERROR "${INPUT} does not convert to Windows-1250")
endif()
file(RENAME ${OUTPUT}.new ${OUTPUT})
