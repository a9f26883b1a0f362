# What `cmake --install` puts under the prefix: the program and what a desktop needs to show,
# start and find it. Test programs and the loopback backend stay in the build tree.
include(GNUInstallDirs)
# Installing (and cpack) takes what is built: the release build makes only the program and the
# loopback backend, never the tests and benchmarks that "all" holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The menu entry, which is also the handler of the client's links.
install(FILES data/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo's releases are NEWS's, each with its date and what it brings.
quorvane_metainfo_releases(QUORVANE_METAINFO_RELEASES ${PROJECT_SOURCE_DIR}/NEWS)
set(QUORVANE_METAINFO ${PROJECT_BINARY_DIR}/org.quorvane.Quorvane.metainfo.xml)
configure_file(data/org.quorvane.Quorvane.metainfo.xml.in ${QUORVANE_METAINFO} @ONLY)
install(FILES ${QUORVANE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Made from the tray artwork by scripts/make-icons.
install(DIRECTORY ui/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
# Compressed as Debian ships man pages: the most compression, no name or time in the header, so
# the same page makes the same bytes. Made with the program, which installing takes as built.
set(QUORVANE_MAN_PAGE ${PROJECT_BINARY_DIR}/quorvane.1.gz)
add_custom_command(OUTPUT ${QUORVANE_MAN_PAGE}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/data/quorvane.1 > ${QUORVANE_MAN_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/quorvane.1 VERBATIM)
add_custom_target(quorvane_man_page DEPENDS ${QUORVANE_MAN_PAGE})
add_dependencies(quorvane quorvane_man_page)
install(FILES ${QUORVANE_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Who answers for the package: its changelog's signature and its Maintainer field.
set(QUORVANE_MAINTAINER "Quorvane maintainers <maintainers@quorvane.test>")
# The licence terms in Debian's machine-readable form, and the changelog made from NEWS,
# compressed as the man page is.
install(FILES data/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(QUORVANE_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${QUORVANE_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS -DOUT=${QUORVANE_CHANGELOG}
    "-DMAINTAINER=${QUORVANE_MAINTAINER}" -P ${PROJECT_SOURCE_DIR}/cmake/package-changelog.cmake
  COMMAND gzip -9nf ${QUORVANE_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/cmake/package-changelog.cmake VERBATIM)
add_custom_target(quorvane_changelog DEPENDS ${QUORVANE_CHANGELOG}.gz)
add_dependencies(quorvane quorvane_changelog)
install(FILES ${QUORVANE_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
