list(APPEND QUORVANE_CORE_SOURCES
  src/rt/run_effect.cpp
  src/rt/subscription_registry.cpp
  src/rt/subscriptions/timers.cpp
  src/rt/subscriptions/subscription_set.cpp
)
