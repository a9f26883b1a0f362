list(APPEND QUORVANE_CORE_SOURCES
  src/runtime/task.cpp
  src/runtime/timer.cpp
  src/runtime/runtime.cpp
  src/runtime/serial_queue.cpp
  src/runtime/wait_list.cpp
  src/runtime/select.cpp
)
# One unit in the test build.
quorvane_unit_sources(quorvane_core runtime
  src/runtime/task.cpp src/runtime/timer.cpp src/runtime/runtime.cpp src/runtime/serial_queue.cpp
  src/runtime/wait_list.cpp src/runtime/select.cpp)
