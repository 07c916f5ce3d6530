# Cross-compiles the game for 64-bit ARM Linux (Debian's arm64: a Raspberry Pi
# 3 or later with a 64-bit system) with g++-aarch64-linux-gnu.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VARNESHIKA_TRIPLE aarch64-linux-gnu)
set(VARNESHIKA_DEBIAN_ARCH arm64)
set(VARNESHIKA_QEMU qemu-aarch64-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
