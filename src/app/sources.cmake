# The network loop and the network thread build into the core: they never include Qt, so the
# headless harness runs them as the client does. main.cpp and the Qt parts build with the app.
list(APPEND QUORVANE_CORE_SOURCES
  src/app/app_loop.cpp
  src/app/command_line.cpp
  src/app/display_check.cpp
  src/app/network_thread.cpp
  src/app/startup.cpp
)
# One unit in the test build.
quorvane_unit_sources(quorvane_core app src/app/app_loop.cpp src/app/command_line.cpp src/app/display_check.cpp src/app/network_thread.cpp src/app/startup.cpp)
