list(APPEND QUORVANE_CORE_SOURCES
  src/rt/run_effect.cpp
  src/rt/subscription_registry.cpp
  src/rt/peer/peer_link.cpp
  src/rt/peer/peer_attempts.cpp
  src/rt/peer/peer_connected.cpp
)
# Units of the test build.
quorvane_unit_sources(quorvane_core rt_effects src/rt/run_effect.cpp src/rt/subscription_registry.cpp)
quorvane_unit_sources(quorvane_core rt_peer
  src/rt/peer/peer_link.cpp src/rt/peer/peer_attempts.cpp src/rt/peer/peer_connected.cpp)
