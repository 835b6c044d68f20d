# The same sources for 64-bit Windows, whose tests run under 64-bit Wine at full speed.
set(OSTREVAN_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
