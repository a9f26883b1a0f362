list(APPEND QUORVANE_CORE_SOURCES
  src/util/text.cpp
  src/util/count_text.cpp
  src/util/log.cpp
  src/util/shell_text.cpp
  src/util/time_text.cpp
  src/util/mentions.cpp
  src/util/url_origin.cpp
)
# One unit in the test build.
quorvane_unit_sources(quorvane_core util
  src/util/text.cpp src/util/count_text.cpp src/util/log.cpp src/util/shell_text.cpp src/util/time_text.cpp src/util/mentions.cpp
  src/util/url_origin.cpp)
# The version the program says and updates from, NEWS's newest heading (CMakeLists.txt reads it):
# a header the build writes, and writes again only when that version changes.
set(QUORVANE_CORE_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(CONFIGURE OUTPUT ${QUORVANE_CORE_GENERATED}/util/program_version.hpp @ONLY CONTENT [[#pragma once
// Made by the build from NEWS's newest heading.
#include <string_view>

namespace quorvane::util {

inline constexpr std::string_view program_version = "@PROJECT_VERSION@";

}  // namespace quorvane::util
]])
