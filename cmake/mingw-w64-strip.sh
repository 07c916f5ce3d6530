#!/bin/sh
# The strip of the Windows build (cmake --install --strip): MinGW-w64's, with
# the .exe's header time left as the linker wrote it, 0 (binutils writes the
# time it strips at, or SOURCE_DATE_EPOCH where that is set), so that the
# .exe is the same bytes however and whenever it is installed.
SOURCE_DATE_EPOCH=0 exec x86_64-w64-mingw32-strip "$@"
