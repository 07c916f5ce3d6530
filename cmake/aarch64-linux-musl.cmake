# The static download for 64-bit ARM Linux: the game on musl (musl-dev:arm64),
# built with g++-aarch64-linux-gnu.
#   cmake -S . -B build-musl-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-musl.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VARNESHIKA_TRIPLE aarch64-linux-gnu)
set(VARNESHIKA_MUSL aarch64-linux-musl)
set(VARNESHIKA_DEBIAN_ARCH arm64)
set(VARNESHIKA_QEMU qemu-aarch64-static)
set(VARNESHIKA_DOWNLOAD linux-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
