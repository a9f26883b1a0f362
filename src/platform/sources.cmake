list(APPEND QUORVANE_CORE_SOURCES
  src/platform/open_url.cpp
  src/platform/data_dir.cpp
  src/platform/protect.cpp
)
