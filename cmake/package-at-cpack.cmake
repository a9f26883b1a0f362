# Included by cpack (CPACK_PROJECT_CONFIG_FILE) when it makes the package, so that it reads the
# tree as it is then, whenever the build was configured: the package's version, NEWS's with the
# commits made since its heading (cmake/version.cmake), and GStreamer's version bounds.
include(${CPACK_QUORVANE_SOURCE_DIR}/cmake/version.cmake)
quorvane_build_version(CPACK_PACKAGE_VERSION "${CPACK_QUORVANE_SOURCE_DIR}")
include(${CPACK_QUORVANE_SOURCE_DIR}/cmake/package-gstreamer-depends.cmake)
