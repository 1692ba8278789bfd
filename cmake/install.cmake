# Installing NUV: `cmake --install` into the standard directories, and the
# Debian packages that `cpack -G DEB` makes from the same install: `nuv`, the
# game, from the install component `nuv`, and `nuv-server`, the score server
# and its systemd unit, from the component `server`. Two packages, so that
# installing the game never installs or starts a service.
#
# The programs go to <prefix>/games, where the Filesystem Hierarchy Standard
# and Debian's policy put games (/usr/games, /usr/local/games, both on
# Debian's default PATH); -DNUV_INSTALL_GAMESDIR=bin puts them beside other
# programs, for a prefix whose games folder is not on the PATH.
include(GNUInstallDirs)

set(NUV_INSTALL_GAMESDIR games CACHE STRING "Folder under the install prefix for the programs")

install(TARGETS nuv nuv-headless RUNTIME DESTINATION ${NUV_INSTALL_GAMESDIR} COMPONENT nuv)

# Manual pages and the Debian changelog are installed compressed with gzip -9n,
# as Debian's policy asks; -n keeps the name and time out, so that two builds
# of the same sources give the same bytes.
set(NUV_MANUALS ${PROJECT_SOURCE_DIR}/man/nuv.6 ${PROJECT_SOURCE_DIR}/man/nuv-headless.6)
find_program(NUV_GZIP gzip)
if(NUV_GZIP)
  set(NUV_COMPRESSED_DIR ${PROJECT_BINARY_DIR}/compressed)
  set(NUV_COMPRESSED_MANUALS)
  foreach(manual IN LISTS NUV_MANUALS)
    get_filename_component(name ${manual} NAME)
    add_custom_command(OUTPUT ${NUV_COMPRESSED_DIR}/${name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${NUV_COMPRESSED_DIR}
      COMMAND ${NUV_GZIP} -9nc ${manual} > ${NUV_COMPRESSED_DIR}/${name}.gz
      DEPENDS ${manual} VERBATIM)
    list(APPEND NUV_COMPRESSED_MANUALS ${NUV_COMPRESSED_DIR}/${name}.gz)
  endforeach()
  add_custom_command(OUTPUT ${NUV_COMPRESSED_DIR}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${NUV_COMPRESSED_DIR}
    COMMAND ${NUV_GZIP} -9nc ${PROJECT_SOURCE_DIR}/packaging/debian/changelog > ${NUV_COMPRESSED_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog VERBATIM)
  add_custom_target(nuv_compressed_docs ALL DEPENDS ${NUV_COMPRESSED_MANUALS} ${NUV_COMPRESSED_DIR}/changelog.gz)
  set(NUV_CHANGELOG ${NUV_COMPRESSED_DIR}/changelog.gz)
  install(FILES ${NUV_COMPRESSED_MANUALS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT nuv)
else()
  set(NUV_CHANGELOG ${PROJECT_SOURCE_DIR}/packaging/debian/changelog)
  install(FILES ${NUV_MANUALS} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT nuv)
endif()
install(FILES ${NUV_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT nuv)

# The licence as Debian's machine-readable copyright file, made from LICENSE
# so that the two never differ: each line indented by one blank, an empty
# line written as " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE NUV_LICENSE_TEXT)
string(REGEX REPLACE "\n+$" "" NUV_LICENSE_TEXT "${NUV_LICENSE_TEXT}")
string(REGEX REPLACE "\n\n" "\n.\n" NUV_LICENSE_TEXT "${NUV_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " NUV_LICENSE_TEXT "${NUV_LICENSE_TEXT}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: nuv\n"
  "Upstream-Contact: The NUV developers <developers@nuv11.test>\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 The NUV developers\n"
  "License: Expat\n"
  " ${NUV_LICENSE_TEXT}\n")
install(FILES ${PROJECT_BINARY_DIR}/copyright README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT nuv)
# The server's package carries the same licence and changelog in its own
# documentation folder, as every Debian package must.
if(TARGET nuv-server)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${NUV_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/nuv-server
          COMPONENT server EXCLUDE_FROM_ALL)
endif()

# --- the Debian packages: cpack -G DEB in the build folder ---
# One package per install component; the settings below that name no
# component are the ones both packages share.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL nuv)
if(TARGET nuv-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_PACKAGE_NAME nuv)
set(CPACK_PACKAGE_VENDOR "The NUV developers")
set(CPACK_PACKAGE_CONTACT "The NUV developers <developers@nuv11.test>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# No Homepage field: the project has no web site of its own.
# The libraries each package's programs link against, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Each description's first line is its package's summary: CPack would put one
# summary above both, so CPACK_PACKAGE_DESCRIPTION_SUMMARY stays unset.

# The game.
set(CPACK_DEBIAN_NUV_PACKAGE_NAME nuv)
set(CPACK_DEBIAN_NUV_PACKAGE_SECTION games)
# ALSA is loaded when the game starts, if it is there: tones without it ring
# the terminal's bell, so it is recommended rather than required. libcurl
# (libcurl.so.4, of libcurl4) is loaded only when a score server is named.
set(CPACK_DEBIAN_NUV_PACKAGE_RECOMMENDS "libasound2, libcurl4")
# CPack indents these lines, and an empty line becomes the " ." that
# separates paragraphs.
set(CPACK_DEBIAN_NUV_DESCRIPTION "area-capture game for text terminals
NUV is a real-time game for one player in a terminal of 80 by 25 cells.
Walk the lines of the field, cut trails through its free middle and claim
three quarters of it level after level, while two zombies patrol the lines
and a snake roams the middle and hunts you whenever a trail is open.

The package also holds nuv-headless, which plays the same game from a
script of timed keys without a terminal and reports the end state as JSON,
for replays, tests and bug reports.")

# The score server. Its maintainer scripts enable the unit and start it where
# systemd runs, stop it on removal, and on purge remove the scores.
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME nuv-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION games)
# deb-systemd-helper and deb-systemd-invoke, which the maintainer scripts
# call, come with init-system-helpers, an essential package: no dependency.
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/nuv-server/postinst
    ${PROJECT_SOURCE_DIR}/packaging/debian/nuv-server/prerm
    ${PROJECT_SOURCE_DIR}/packaging/debian/nuv-server/postrm)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_SERVER_DESCRIPTION "shared score table for the NUV game, each score proved
nuv-server keeps one table of NUV scores for players on many machines and
serves the game's web page beside it. Every score on the table is proved:
the server replays each submitted recording with the game's own code and
keeps only what the replay gives. Scores are kept in SQLite, or in
PostgreSQL for several servers behind one load balancer.

The package holds the program, its manual page and a systemd unit that runs
it as an unprivileged dynamic user on 127.0.0.1:8080, its database under
/var/lib/nuv-server.")
include(CPack)
