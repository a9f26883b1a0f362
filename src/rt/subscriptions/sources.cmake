list(APPEND QUORVANE_CORE_SOURCES
  src/rt/subscriptions/delivery.cpp
  src/rt/subscriptions/timers.cpp
  src/rt/subscriptions/connection_watch.cpp
  src/rt/subscriptions/subscription_set.cpp
  src/rt/subscriptions/live_query.cpp
  src/rt/subscriptions/live_lists.cpp
  src/rt/subscriptions/call_state.cpp
  src/rt/subscriptions/call_events.cpp
  src/rt/subscriptions/room_voice_events.cpp
  src/rt/subscriptions/typing.cpp
  src/rt/subscriptions/member_presence.cpp
  src/rt/subscriptions/group_keys.cpp
  src/rt/subscriptions/peer_session.cpp
  src/rt/subscriptions/qr_scan.cpp
  src/rt/subscriptions/device_lists.cpp
)
# Units of the test build.
# The live lists and what feeds them.
quorvane_unit_sources(quorvane_core subs_live
  src/rt/subscriptions/delivery.cpp src/rt/subscriptions/timers.cpp src/rt/subscriptions/connection_watch.cpp
  src/rt/subscriptions/live_query.cpp src/rt/subscriptions/live_lists.cpp)
quorvane_unit_sources(quorvane_core subs_calls
  src/rt/subscriptions/call_state.cpp src/rt/subscriptions/call_events.cpp
  src/rt/subscriptions/room_voice_events.cpp src/rt/subscriptions/qr_scan.cpp)
# The set itself with the small subscriptions it starts.
quorvane_unit_sources(quorvane_core subs_set
  src/rt/subscriptions/subscription_set.cpp src/rt/subscriptions/typing.cpp src/rt/subscriptions/member_presence.cpp
  src/rt/subscriptions/group_keys.cpp src/rt/subscriptions/peer_session.cpp src/rt/subscriptions/device_lists.cpp)
