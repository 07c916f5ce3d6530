# Installation (cmake --install, honouring CMAKE_INSTALL_PREFIX and DESTDIR)
# and the Debian package (cpack -G DEB).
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

# Man pages and changelogs go out compressed, without timestamps, as Debian
# policy wants them.
find_program(GZIP_PROGRAM gzip)
set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)
if(GZIP_PROGRAM AND NOT WIN32)
  file(MAKE_DIRECTORY ${compressed})
  foreach(name varneshika.6 changelog)
    add_custom_command(OUTPUT ${compressed}/${name}.gz
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${packaging}/${name} > ${compressed}/${name}.gz
      DEPENDS ${packaging}/${name}
      VERBATIM)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${compressed}/varneshika.6.gz ${compressed}/changelog.gz)
  install(FILES ${compressed}/varneshika.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES ${packaging}/varneshika.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  install(FILES ${packaging}/changelog DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME varneshika)
set(CPACK_PACKAGE_VENDOR "varneshika developers")
set(CPACK_PACKAGE_CONTACT "varneshika developers <varneshika@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "trial edition of a Japanese text adventure for the console")
# CPack takes the synopsis from the summary and indents these lines itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The playable trial edition, version 0.20, of a text adventure told in
Japanese. It shows its title screen, tells its prologue one page per
key press, offers the first action menu of the game and answers
the action chosen there, then ends with a notice that the trial edition
ends there.

The texts are Shift_JIS; on a terminal whose locale names UTF-8 they are
shown in UTF-8, so the Japanese is readable on an ordinary terminal.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR TGZ)
include(CPack)
