# The Debian package, made by `cpack` in the release build (`./dev package`): what
# cmake/install.cmake installs, with the program stripped and its debug information in a
# quorvane-dbgsym package beside it, its sections compressed.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
# The version the program says; cpack adds the commits since it (cmake/package-at-cpack.cmake).
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_QUORVANE_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PACKAGE_CONTACT "${QUORVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop chat client with calls and screen sharing")
set(CPACK_PACKAGE_DESCRIPTION
  "Servers with text and voice channels, friends, direct and group\nconversations with end-to-end encrypted history, one-to-one calls with\nscreen sharing and voice rooms.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, as dpkg-shlibdeps reads them from the program; GStreamer's,
# which it opens at the first call, as dpkg-shlibdeps reads them from a program that links them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
add_executable(quorvane_gstreamer_needs cmake/package-gstreamer-needs.cpp)
set_target_properties(quorvane_gstreamer_needs PROPERTIES AUTOMOC OFF)
quorvane_warnings(quorvane_gstreamer_needs)
target_include_directories(quorvane_gstreamer_needs PRIVATE src)
target_link_libraries(quorvane_gstreamer_needs PRIVATE quorvane_gstreamer
  ${GST_LIB_gstreamer-1.0} ${GST_LIB_gstapp-1.0} ${GST_LIB_gstwebrtc-1.0} ${GST_LIB_gstsdp-1.0})
add_dependencies(quorvane quorvane_gstreamer_needs)
set(CPACK_QUORVANE_GSTREAMER_NEEDS ${PROJECT_BINARY_DIR}/quorvane_gstreamer_needs)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/package-at-cpack.cmake)
# What it loads by name at run time, which no linker line shows: the QML modules the window
# imports, the plugins of calls and clips (webrtcbin, libnice, the sound server's elements, the
# decoders), the fonts it draws with, xdg-open for links, and the trust store that every https
# and wss peer is verified against (OpenSSL's default paths, empty on a clean system).
# scripts/check-package follows a run and finds each library, plugin and QML module it maps in a
# package these bring.
set(QUORVANE_RUNTIME_PACKAGES
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qt5compat-graphicaleffects
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  gstreamer1.0-pulseaudio
  fonts-roboto fonts-noto-color-emoji
  xdg-utils ca-certificates)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${QUORVANE_RUNTIME_PACKAGES}")
# A desktop's keyring keeps the key of the sealed files (without one it is a 0600 file); the
# Wayland platform lets the window open natively there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, qt6-wayland")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_OBJCOPY_EXECUTABLE ${PROJECT_SOURCE_DIR}/cmake/package-objcopy)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package-debug-md5sums.cmake)
include(CPack)
