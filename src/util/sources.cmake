list(APPEND QUORVANE_CORE_SOURCES
  src/util/text.cpp
)
