list(APPEND QUORVANE_CORE_SOURCES
  src/rt/run_effect.cpp
  src/rt/subscription_registry.cpp
)
