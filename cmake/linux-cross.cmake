# What every build for Linux by a toolchain file shares, with Debian's
# compilers for the target (g++-TRIPLE). A toolchain file sets
# CMAKE_SYSTEM_PROCESSOR, VARNESHIKA_TRIPLE, VARNESHIKA_DEBIAN_ARCH and
# VARNESHIKA_QEMU (empty for this machine's own), and for a static build on
# musl VARNESHIKA_MUSL and VARNESHIKA_DOWNLOAD (cmake/linux-musl.cmake), then
# includes this.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${VARNESHIKA_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VARNESHIKA_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(VARNESHIKA_MUSL)
  include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
else()
  # The target's glibc is in /usr/TRIPLE, where qemu-user (qemu-user-static)
  # finds its shared libraries too (-L).
  set(CMAKE_FIND_ROOT_PATH /usr/${VARNESHIKA_TRIPLE})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNESHIKA_QEMU} -L /usr/${VARNESHIKA_TRIPLE})
endif()
