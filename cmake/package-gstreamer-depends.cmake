# Included by cpack (CPACK_PROJECT_CONFIG_FILE) when it makes the package: GStreamer's libraries,
# which the program opens by name at the first call, go into Depends with the bounds
# dpkg-shlibdeps finds for the functions the calls use (cmake/package-gstreamer-needs.cpp).
set(needs "${CPACK_QUORVANE_GSTREAMER_NEEDS}")
if(NOT EXISTS "${needs}")
  message(FATAL_ERROR "${needs} is not built: build the quorvane target before cpack")
endif()
set(work "${CPACK_PACKAGE_DIRECTORY}/_gstreamer_needs")
file(REMOVE_RECURSE "${work}")
file(MAKE_DIRECTORY "${work}/debian")
file(TOUCH "${work}/debian/control")
execute_process(COMMAND dpkg-shlibdeps -O "${needs}" WORKING_DIRECTORY "${work}"
  OUTPUT_VARIABLE said ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE "${work}")
string(REGEX REPLACE "^shlibs:Depends=" "" said "${said}")
string(REPLACE ", " ";" said "${said}")
# The C and C++ runtimes are the program's own, which dpkg-shlibdeps reads from it.
list(FILTER said INCLUDE REGEX "^libgst")
if(NOT said)
  message(FATAL_ERROR "dpkg-shlibdeps named no GStreamer library for ${needs}")
endif()
list(JOIN said ", " said)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${said}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
