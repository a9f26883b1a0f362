list(APPEND QUORVANE_CORE_SOURCES
  src/rt/subscriptions/delivery.cpp
)
