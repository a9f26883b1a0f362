list(APPEND QUORVANE_CORE_SOURCES
  src/platform/open_url.cpp
)
