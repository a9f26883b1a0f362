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
