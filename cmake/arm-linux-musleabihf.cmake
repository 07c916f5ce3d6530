# The static download for 32-bit ARM Linux with hard float (ARMv7): the game
# on musl (musl-dev:armhf), for the machine and with the compiler of
# arm-linux-gnueabihf.cmake.
#   cmake -S . -B build-musl-armhf -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-musleabihf.cmake
set(VARNESHIKA_MUSL arm-linux-musleabihf)
set(VARNESHIKA_DOWNLOAD linux-armhf)
include(${CMAKE_CURRENT_LIST_DIR}/arm-linux-gnueabihf.cmake)
