# The static download for 32-bit ARM Linux with hard float (ARMv7): the game
# on musl (musl-dev:armhf), built with g++-arm-linux-gnueabihf.
#   cmake -S . -B build-musl-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-musleabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VARNESHIKA_TRIPLE arm-linux-gnueabihf)
set(VARNESHIKA_MUSL arm-linux-musleabihf)
set(VARNESHIKA_DEBIAN_ARCH armhf)
set(VARNESHIKA_QEMU qemu-arm-static)
set(VARNESHIKA_DOWNLOAD linux-armhf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
