# What every static build on musl shares: Debian's compiler for the target
# (g++-TRIPLE, or this machine's g++) with musl's headers, start files and C
# library (musl-dev, musl-dev:ARCH) in place of glibc's. cmake/linux-cross.cmake
# includes this when the toolchain file names musl's directory
# (VARNESHIKA_MUSL) and the download's name (VARNESHIKA_DOWNLOAD).
#
# The game is one static-pie program: the compiler's own C++ headers, then
# musl's, never glibc's (-nostdinc); the start files, musl's libc.a and
# libgcc.a named one by one (-nostdlib, no -l at all), so that a symbol that
# musl does not have is an undefined symbol, not a silent piece of a library
# built for glibc. libstdc++ is not linked: the game uses only its headers.
set(VARNESHIKA_STATIC ON CACHE BOOL "Link the game statically" FORCE)
# The most that a static download may weigh, stripped, in bytes: a 64 KiB
# program for any Linux (tools/release.sh checks each against it).
set(VARNESHIKA_SIZE_LIMIT 65536)
set(VARNESHIKA_LIBC musl)
# GoogleTest and libstdc++ are built for glibc, so a musl build is the game
# alone; the play tests of a native build drive it (VARNESHIKA_TEST_GAME).
set(BUILD_TESTING OFF CACHE BOOL "Build the tests")
set(musl_include /usr/include/${VARNESHIKA_MUSL})
set(musl_lib /usr/lib/${VARNESHIKA_MUSL})
foreach(file ${musl_include}/stdio.h ${musl_lib}/libc.a ${musl_lib}/rcrt1.o)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "musl for ${VARNESHIKA_MUSL} is not installed (${file}): apt-get install musl-dev:${VARNESHIKA_DEBIAN_ARCH}")
  endif()
endforeach()

# The compiler's C++ header directories, in its own order, and its own
# freestanding headers (stddef.h, stdarg.h); not the C library's.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
  OUTPUT_QUIET ERROR_VARIABLE search RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not run: apt-get install g++-${VARNESHIKA_TRIPLE}")
endif()
string(REGEX REPLACE ".*#include <\\.\\.\\.> search starts here:\n(.*)End of search list\\..*" "\\1" search "${search}")
string(REGEX REPLACE "\n" ";" search "${search}")
# print NAME QUERY: what the compiler answers to -print-QUERY, in compiler_NAME.
macro(print name query)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-${query} OUTPUT_VARIABLE compiler_${name} OUTPUT_STRIP_TRAILING_WHITESPACE)
endmacro()
print(include file-name=include)
print(libgcc libgcc-file-name)
print(crtbegin file-name=crtbeginS.o)
print(crtend file-name=crtendS.o)
set(headers "-nostdinc")
foreach(directory IN LISTS search)
  string(STRIP "${directory}" directory)
  if(directory MATCHES "/c\\+\\+/")
    string(APPEND headers " -isystem ${directory}")
  endif()
endforeach()
string(APPEND headers " -isystem ${compiler_include} -isystem ${musl_include}")
# libstdc++'s headers were configured for glibc and ask its version; musl is
# no glibc of any version. (Quoted for the shell that runs the compiler.)
string(APPEND headers " '-D__GLIBC_PREREQ(major,minor)=0'")
set(CMAKE_C_FLAGS_INIT "${headers}")
# Nothing in the game throws, and no unwinder is linked (GCC's, libgcc_eh, is
# built for glibc): without exceptions no unwind table calls for one (ARM's
# tables name the unwinder's personality routines).
set(CMAKE_CXX_FLAGS_INIT "${headers} -fno-exceptions")

# crtbeginS.o and crtendS.o are the compiler's (as for any PIE); the rest is musl's.
set(start "-nostdlib ${musl_lib}/rcrt1.o ${musl_lib}/crti.o ${compiler_crtbegin}")
set(end "-Wl,--start-group ${musl_lib}/libc.a ${compiler_libgcc} -Wl,--end-group ${compiler_crtend} ${musl_lib}/crtn.o")
foreach(language C CXX)
  set(CMAKE_${language}_LINK_EXECUTABLE
    "<CMAKE_${language}_COMPILER> <FLAGS> <CMAKE_${language}_LINK_FLAGS> <LINK_FLAGS> ${start} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${end}")
endforeach()

set(CMAKE_FIND_ROOT_PATH ${musl_lib} ${musl_include})
if(VARNESHIKA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VARNESHIKA_QEMU})
endif()
