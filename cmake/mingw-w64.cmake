# Cross-compiles the game for 64-bit Windows with MinGW-w64, linked
# statically so that the .exe needs no DLLs beside it. The game runs on one
# thread and starts none, so MinGW-w64's two thread models (win32, and POSIX
# through winpthreads) compile it to the same code; it takes the win32 one,
# whose threads are Windows' own and need no library of their own.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-win32)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-win32)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
# Stripping keeps the .exe's header time 0 (cmake/mingw-w64-strip.sh).
set(CMAKE_STRIP ${CMAKE_CURRENT_LIST_DIR}/mingw-w64-strip.sh CACHE FILEPATH "strip, keeping the header time" FORCE)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
