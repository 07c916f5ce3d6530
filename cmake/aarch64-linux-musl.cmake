# The static download for 64-bit ARM Linux: the game on musl (musl-dev:arm64),
# for the machine and with the compiler of aarch64-linux-gnu.cmake.
#   cmake -S . -B build-musl-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-musl.cmake
set(VARNESHIKA_MUSL aarch64-linux-musl)
set(VARNESHIKA_DOWNLOAD linux-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/aarch64-linux-gnu.cmake)
