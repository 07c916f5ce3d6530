# The static download for 64-bit PC Linux: the game on musl (musl-dev), built
# with this machine's g++.
#   cmake -S . -B build-musl -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-linux-musl.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VARNESHIKA_TRIPLE x86_64-linux-gnu)
set(VARNESHIKA_MUSL x86_64-linux-musl)
set(VARNESHIKA_DEBIAN_ARCH amd64)
set(VARNESHIKA_QEMU "")
set(VARNESHIKA_DOWNLOAD linux-x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
