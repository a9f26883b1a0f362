list(APPEND QUORVANE_CORE_SOURCES
  src/net/api/backend_value.cpp
  src/net/api/json_readers.cpp
  src/net/api/value_readers.cpp
  src/net/convex_parse.cpp
)
