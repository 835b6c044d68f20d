# Static check of the shipped folder, run as a test:
#   cmake -DDIST=<build>/dist -DOBJDUMP=<mingw objdump> -P CheckDistribution.cmake
# dist/Ostrevan holds the program and ostrevan-cli without debugging information and no
# driver library (a stand-in there would be loaded in place of the maker's); dist/demo holds all
# seven stand-ins; both read-mes are Windows-1250 text with CR LF line ends, saying what they must.
cmake_minimum_required(VERSION 3.25)
set(libraries KXDCOM.DLL KXD204.DLL KXD310.DLL KXD320.DLL KXD330.DLL KXDMCOM.DLL KXD340Q.DLL)

foreach(program Ostrevan.exe ostrevan-cli.exe)
    if(NOT EXISTS ${DIST}/Ostrevan/${program})
        message(FATAL_ERROR "no ${program} in ${DIST}/Ostrevan")
    endif()
    execute_process(COMMAND ${OBJDUMP} -h ${DIST}/Ostrevan/${program} OUTPUT_VARIABLE sections
                    RESULT_VARIABLE failed)
    if(failed OR sections MATCHES "\\.debug_")
        message(FATAL_ERROR "${DIST}/Ostrevan/${program}: no image, or debugging information in it")
    endif()
endforeach()
file(GLOB shipped RELATIVE ${DIST}/Ostrevan ${DIST}/Ostrevan/*)
foreach(name IN LISTS shipped)
    string(TOUPPER "${name}" upper)
    if(upper MATCHES "^KXD.*\\.DLL$")
        message(FATAL_ERROR "driver library ${name} in ${DIST}/Ostrevan")
    endif()
endforeach()
foreach(library IN LISTS libraries)
    if(NOT EXISTS ${DIST}/demo/${library})
        message(FATAL_ERROR "no ${library} in ${DIST}/demo")
    endif()
endforeach()

# check_windows_text(<file> <phrases...>): CR LF only, and the text read as Windows-1250
# holds every phrase (a UTF-8 file read so would garble the Czech ones).
function(check_windows_text file)
    file(READ ${file} hex HEX)
    string(REGEX MATCHALL "..?" bytes "${hex}")
    set(previous "")
    foreach(byte IN LISTS bytes)
        if(byte STREQUAL "0a" AND NOT previous STREQUAL "0d")
            message(FATAL_ERROR "${file}: a line ends without CR")
        endif()
        if(previous STREQUAL "0d" AND NOT byte STREQUAL "0a")
            message(FATAL_ERROR "${file}: CR without LF")
        endif()
        set(previous ${byte})
    endforeach()
    if(NOT previous STREQUAL "0a")
        message(FATAL_ERROR "${file}: the last line has no CR LF")
    endif()
    execute_process(COMMAND iconv -f WINDOWS-1250 -t UTF-8 ${file} OUTPUT_VARIABLE text
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${file} is not Windows-1250 text")
    endif()
    foreach(phrase IN LISTS ARGN)
        string(FIND "${text}" "${phrase}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${file} does not say ${phrase}")
        endif()
    endforeach()
endfunction()

check_windows_text(${DIST}/Ostrevan/CTIMNE.TXT ${libraries} "Ostrevan.ini" "LOCALAPPDATA"
                   "Ostrevan_Napoveda.pdf" "aktuální složky" "knihovny ovladačů"
                   "ostrevan-cli.exe" "UTF-8")
check_windows_text(${DIST}/demo/CTIMNE.TXT "náhradní knihovny")
