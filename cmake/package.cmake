# The Debian package, made by `cpack` in the release build (`./dev package`): what
# cmake/install.cmake installs, with the program stripped and its debug information in a
# quorvane-dbgsym package beside it.
file(STRINGS src/tasks/update_check.hpp QUORVANE_VERSION_LINE REGEX "program_version = \"[0-9.]+\"")
string(REGEX REPLACE ".*\"([0-9.]+)\".*" "\\1" QUORVANE_PACKAGE_VERSION "${QUORVANE_VERSION_LINE}")
if(NOT QUORVANE_PACKAGE_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "no program version in src/tasks/update_check.hpp")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VERSION ${QUORVANE_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "Quorvane maintainers <maintainers@quorvane.test>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop chat client with calls and screen sharing")
set(CPACK_PACKAGE_DESCRIPTION
  "Servers with text and voice channels, friends, direct and group conversations with\nend-to-end encrypted history, one-to-one calls with screen sharing and voice rooms.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the program links, as dpkg-shlibdeps reads them from the program.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What it loads by name at run time, which no linker line shows: the QML modules the window
# imports, GStreamer's libraries (opened at the first call) and the plugins of calls and clips
# (webrtcbin, libnice, the sound server's elements, the decoders), the fonts it draws with, and
# xdg-open for links.
set(QUORVANE_RUNTIME_PACKAGES
  qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qt5compat-graphicaleffects
  libgstreamer1.0-0 libgstreamer-plugins-base1.0-0 libgstreamer-plugins-bad1.0-0
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  gstreamer1.0-pulseaudio
  fonts-roboto fonts-noto-color-emoji
  xdg-utils)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${QUORVANE_RUNTIME_PACKAGES}")
# A desktop's keyring keeps the key of the sealed files (without one it is a 0600 file); the
# Wayland platform lets the window open natively there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, qt6-wayland")
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
include(CPack)
