# Cross-compiles the game for IBM Z (s390x) Linux with g++-s390x-linux-gnu: a
# big-endian machine, built to check that nothing in the game depends on the
# byte order. It is not a download.
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VARNESHIKA_TRIPLE s390x-linux-gnu)
set(VARNESHIKA_DEBIAN_ARCH s390x)
set(VARNESHIKA_QEMU qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
