# Shared part of the Windows toolchain files: Debian's mingw-w64 with the -posix thread
# model (the win32 model has no std::mutex) and a static runtime, so that the executable and
# the libraries import only system DLLs. Set OSTREVAN_MINGW_TRIPLET before including.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

set(CMAKE_C_COMPILER ${OSTREVAN_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OSTREVAN_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${OSTREVAN_MINGW_TRIPLET}-windres)
set(CMAKE_OBJDUMP ${OSTREVAN_MINGW_TRIPLET}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${OSTREVAN_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
