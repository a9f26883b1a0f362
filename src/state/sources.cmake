# Every file of the reducer layer (the areas' messages and jobs, the reducers, the rules): a new
# file joins by being there. CONFIGURE_DEPENDS makes the build look for added files again.
file(GLOB_RECURSE quorvane_state_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/src/state/*.cpp)
list(APPEND QUORVANE_CORE_SOURCES ${quorvane_state_sources})
