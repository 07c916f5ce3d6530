# Cross-compiles the game for 32-bit ARM Linux with hard float (Debian's armhf,
# ARMv7: a Raspberry Pi 2 or later with a 32-bit system) with
# g++-arm-linux-gnueabihf.
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VARNESHIKA_TRIPLE arm-linux-gnueabihf)
set(VARNESHIKA_DEBIAN_ARCH armhf)
set(VARNESHIKA_QEMU qemu-arm-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
