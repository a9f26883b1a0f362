# What `cmake --install` puts under the prefix: the program and what a desktop needs to show,
# start and find it. Test programs and the loopback backend stay in the build tree.
include(GNUInstallDirs)
# Installing (and cpack) takes what is built: the release build makes only the program and the
# loopback backend, never the tests and benchmarks that "all" holds.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The menu entry, which is also the handler of the client's links.
install(FILES data/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.quorvane.Quorvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Made from the tray artwork by scripts/make-icons.
install(DIRECTORY ui/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES data/quorvane.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
