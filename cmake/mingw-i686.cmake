# The shipped program: 32-bit Windows, i686.
set(OSTREVAN_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
set(CMAKE_SYSTEM_PROCESSOR i686)
