# Installation (cmake --install, honouring CMAKE_INSTALL_PREFIX and DESTDIR)
# and the Debian package (cmake --build BUILD --target deb).
include(GNUInstallDirs)

# Games live in games/ beside bin/ (the Filesystem Hierarchy Standard; Debian's
# PATH has /usr/games and /usr/local/games).
if(UNIX)
  set(default_games_dir games)
else()
  set(default_games_dir ${CMAKE_INSTALL_BINDIR})
endif()
set(VARNESHIKA_INSTALL_GAMESDIR ${default_games_dir} CACHE STRING "Where to install the game, relative to the prefix")
install(TARGETS varneshika RUNTIME DESTINATION ${VARNESHIKA_INSTALL_GAMESDIR})

# The man page and the changelog state the version: they get it from
# project(VERSION). The maintainer's name and address have one home,
# packaging/maintainer, which the package's control and copyright files, the
# changelog (tools/news.py), the AppStream file and the release key read.
set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(configured ${CMAKE_CURRENT_BINARY_DIR}/packaging)
file(STRINGS ${packaging}/maintainer VARNESHIKA_MAINTAINER LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/maintainer)
foreach(name varneshika.6 changelog copyright)
  configure_file(${packaging}/${name}.in ${configured}/${name} @ONLY)
endforeach()

# Man pages and changelogs go out compressed, without timestamps, as Debian
# policy wants them.
find_program(GZIP_PROGRAM gzip)
set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)
if(GZIP_PROGRAM AND NOT WIN32)
  file(MAKE_DIRECTORY ${compressed})
  foreach(name varneshika.6 changelog)
    add_custom_command(OUTPUT ${compressed}/${name}.gz
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${configured}/${name} > ${compressed}/${name}.gz
      DEPENDS ${configured}/${name}
      VERBATIM)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed}/varneshika.6.gz ${compressed}/changelog.gz)
  install(FILES ${compressed}/varneshika.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  if(WIN32)
    message(STATUS "The man page and the changelog are installed uncompressed: a Windows build")
  else()
    message(STATUS "The man page and the changelog are installed uncompressed: no gzip found")
  endif()
  install(FILES ${configured}/varneshika.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${configured}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${configured}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The AppStream metainfo that software centres read, named by the game's id:
# its id, its developer and its home page are the maintainer's
# (packaging/maintainer: AppStream-ID:, the name, Site:), its releases are
# NEWS.md's entries.
file(STRINGS ${packaging}/maintainer VARNESHIKA_APPSTREAM_ID REGEX "^AppStream-ID: ")
file(STRINGS ${packaging}/maintainer VARNESHIKA_SITE REGEX "^Site: ")
string(REGEX REPLACE "^AppStream-ID: *" "" VARNESHIKA_APPSTREAM_ID "${VARNESHIKA_APPSTREAM_ID}")
string(REGEX REPLACE "^Site: *" "" VARNESHIKA_SITE "${VARNESHIKA_SITE}")
if(NOT VARNESHIKA_APPSTREAM_ID OR NOT VARNESHIKA_SITE)
  message(FATAL_ERROR "packaging/maintainer names no AppStream-ID: or no Site:")
endif()
string(REGEX REPLACE " <.*>$" "" VARNESHIKA_DEVELOPER "${VARNESHIKA_MAINTAINER}")
execute_process(COMMAND ${Python3_EXECUTABLE} tools/news.py NEWS.md ${PROJECT_VERSION}
                --appstream ${CMAKE_CURRENT_BINARY_DIR}/appstream-releases
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} COMMAND_ERROR_IS_FATAL ANY)
file(READ ${CMAKE_CURRENT_BINARY_DIR}/appstream-releases VARNESHIKA_APPSTREAM_RELEASES)
string(STRIP "${VARNESHIKA_APPSTREAM_RELEASES}" VARNESHIKA_APPSTREAM_RELEASES)
set(VARNESHIKA_METAINFO ${configured}/${VARNESHIKA_APPSTREAM_ID}.metainfo.xml)
configure_file(${packaging}/metainfo.xml.in ${VARNESHIKA_METAINFO} @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${packaging}/metainfo.xml.in)
install(FILES ${VARNESHIKA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

# The Debian package of this build, for the architecture that the compiler
# builds for (a cross build's package is labelled with its own):
# tools/make_deb.sh stages the install under /usr and packs it with dpkg-deb.
find_program(DPKG_ARCHITECTURE dpkg-architecture)
if(NOT UNIX)
  set(deb_skipped "a build for ${CMAKE_SYSTEM_NAME}")
elseif(NOT GZIP_PROGRAM)
  set(deb_skipped "no gzip, for the package's man page and changelog")
elseif(NOT DPKG_ARCHITECTURE)
  set(deb_skipped "no dpkg-architecture (dpkg-dev), to name the package's architecture")
elseif(NOT CMAKE_LIBRARY_ARCHITECTURE)
  set(deb_skipped "the compiler names no multiarch triplet to ask dpkg-architecture about")
else()
  execute_process(COMMAND ${DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -q DEB_HOST_ARCH
    OUTPUT_VARIABLE VARNESHIKA_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  set(deb_skipped "dpkg-architecture knows no Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE}")
endif()
if(NOT VARNESHIKA_DEB_ARCH)
  message(STATUS "No deb target: ${deb_skipped}")
else()
  # Debian's armhf is ARMv7 or later; Raspberry Pi OS's 32-bit system is also
  # installed on the ARMv6 of a Pi 1 or Zero, where the game would stop at an
  # illegal instruction. The description says so (a paragraph of its own).
  if(VARNESHIKA_DEB_ARCH STREQUAL "armhf")
    set(VARNESHIKA_DEB_PROCESSOR "\n .\n It needs an ARMv7 processor or later, such as a Raspberry Pi 2 or later:\n not the ARMv6 of a Raspberry Pi 1 or Zero.")
  endif()
  configure_file(${packaging}/control.in ${configured}/control @ONLY)
  add_custom_target(deb
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tools/make_deb.sh ${CMAKE_CURRENT_BINARY_DIR} ${configured}/control
    USES_TERMINAL
    COMMENT "The Debian package varneshika_${PROJECT_VERSION}_${VARNESHIKA_DEB_ARCH}.deb")
  add_dependencies(deb varneshika compressed_docs)
endif()
