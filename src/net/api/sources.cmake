list(APPEND QUORVANE_CORE_SOURCES
  src/net/api/backend_value.cpp
  src/net/api/ws_frame.cpp
  src/net/api/ws.cpp
)
