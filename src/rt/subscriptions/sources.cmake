list(APPEND QUORVANE_CORE_SOURCES
  src/rt/subscriptions/delivery.cpp
  src/rt/subscriptions/timers.cpp
  src/rt/subscriptions/subscription_set.cpp
)
