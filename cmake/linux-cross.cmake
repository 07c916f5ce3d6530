# What every cross build for Linux shares, with Debian's cross compilers
# (g++-TRIPLE) and the target's C library in /usr/TRIPLE. A toolchain file
# sets CMAKE_SYSTEM_PROCESSOR, VARNESHIKA_TRIPLE,
# VARNESHIKA_DEBIAN_ARCH and VARNESHIKA_QEMU, then includes this.
# Programs built this way run here under qemu-user (qemu-user-static), which
# finds the target's shared libraries through -L.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VARNESHIKA_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VARNESHIKA_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${VARNESHIKA_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNESHIKA_QEMU} -L /usr/${VARNESHIKA_TRIPLE})
