list(APPEND QUORVANE_CORE_SOURCES
  src/records/value/backend_value.cpp
  src/records/value/ban_refusal.cpp
  src/records/value/budgeted_json.cpp
  src/records/value/convex_parse.cpp
  src/records/value/file_url.cpp
  src/records/value/json_readers.cpp
  src/records/value/json_scan.cpp
  src/records/value/json_text_cut.cpp
  src/records/value/reply_text.cpp
  src/records/value/rest_json.cpp
  src/records/value/value_readers.cpp
  src/records/value/user_ref.cpp
  src/records/rules/highest_position.cpp
  src/records/rules/permissions.cpp
  src/records/rules/presence.cpp
  src/records/rules/setting_cycles.cpp
  src/records/rules/sort_orders.cpp
  src/records/admin_records.cpp
  src/records/call_media.cpp
  src/records/call_records.cpp
  src/records/share_feed.cpp
  src/records/channel_records.cpp
  src/records/conversation_records.cpp
  src/records/frame_records.cpp
  src/records/friend_records.cpp
  src/records/member_entry.cpp
  src/records/member_entry_text.cpp
  src/records/member_order.cpp
  src/records/member_records.cpp
  src/records/member_values.cpp
  src/records/message_records.cpp
  src/records/people_records.cpp
  src/records/report_bot_records.cpp
  src/records/request_records.cpp
  src/records/server_records.cpp
  src/records/user_records.cpp
  src/records/voice_participant.cpp
)
# Units of the test build: files that parse the same readers and records compile together.
quorvane_unit_sources(quorvane_core records_values
  src/records/value/backend_value.cpp
  src/records/value/ban_refusal.cpp src/records/value/budgeted_json.cpp src/records/value/convex_parse.cpp src/records/value/file_url.cpp
  src/records/value/json_readers.cpp src/records/value/json_scan.cpp src/records/value/json_text_cut.cpp
  src/records/value/reply_text.cpp src/records/value/rest_json.cpp
  src/records/value/user_ref.cpp src/records/value/value_readers.cpp)
quorvane_unit_sources(quorvane_core records_rules
  src/records/rules/highest_position.cpp src/records/rules/permissions.cpp src/records/rules/presence.cpp
  src/records/rules/setting_cycles.cpp src/records/rules/sort_orders.cpp src/records/call_media.cpp
  src/records/share_feed.cpp)
quorvane_unit_sources(quorvane_core records_people
  src/records/user_records.cpp src/records/friend_records.cpp src/records/people_records.cpp
  src/records/request_records.cpp src/records/member_entry.cpp src/records/member_entry_text.cpp
  src/records/member_order.cpp src/records/member_records.cpp src/records/member_values.cpp
  src/records/voice_participant.cpp src/records/report_bot_records.cpp src/records/admin_records.cpp)
quorvane_unit_sources(quorvane_core records_chat
  src/records/message_records.cpp src/records/conversation_records.cpp src/records/channel_records.cpp
  src/records/server_records.cpp src/records/call_records.cpp src/records/frame_records.cpp)
