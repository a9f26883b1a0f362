# Every file of the reducer layer (the areas' messages and jobs, the reducers, the rules): a new
# file joins by being there. CONFIGURE_DEPENDS makes the build look for added files again.
file(GLOB_RECURSE quorvane_state_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
  ${CMAKE_CURRENT_SOURCE_DIR}/src/state/*.cpp)
list(APPEND QUORVANE_CORE_SOURCES ${quorvane_state_sources})

# Units of the test build, written out: a file added later compiles alone until it joins one.
# The files that complete the whole StateMsg and Job share that parse.
quorvane_unit_sources(quorvane_core state_whole
  src/state/effect.cpp src/state/effect_tasks.cpp src/state/emit_message.cpp
  src/state/job.cpp src/state/msg/state_msg.cpp)
# Each area's job variant, compiled once.
quorvane_unit_sources(quorvane_core state_jobs
  src/state/jobs/admin.cpp src/state/jobs/calls.cpp src/state/jobs/connection.cpp
  src/state/jobs/conversations.cpp src/state/jobs/crypto.cpp src/state/jobs/crypto_moves.cpp
  src/state/jobs/friends.cpp src/state/jobs/messages.cpp src/state/jobs/prefs.cpp src/state/jobs/servers.cpp
  src/state/jobs/settings.cpp src/state/jobs/update.cpp)
# The state's own members: its start, sign-out and the call area's steps.
quorvane_unit_sources(quorvane_core state_app
  src/state/app_state.cpp src/state/app_state_create.cpp src/state/sign_out_reset.cpp src/state/call_state.cpp
  src/state/conversations_sign_out.cpp)
# Each area's message variant, compiled once.
quorvane_unit_sources(quorvane_core state_msg_areas
  src/state/msg/admin.cpp src/state/msg/admin_moves.cpp src/state/msg/calls.cpp src/state/msg/connection.cpp
  src/state/msg/conversations.cpp src/state/msg/crypto.cpp src/state/msg/friends.cpp src/state/msg/links.cpp)
quorvane_unit_sources(quorvane_core state_msg_lists
  src/state/msg/messages.cpp src/state/msg/messages_moves.cpp src/state/msg/peer.cpp src/state/msg/roles.cpp
  src/state/msg/settings.cpp src/state/msg/window.cpp)
quorvane_unit_sources(quorvane_core state_msg_servers
  src/state/msg/results.cpp src/state/msg/results_moves.cpp src/state/msg/servers.cpp
  src/state/msg/servers_moves.cpp src/state/msg/servers_assign.cpp)
quorvane_unit_sources(quorvane_core state_rules
  src/state/rules/auth_form.cpp src/state/rules/friend_comparisons.cpp src/state/rules/live_scopes.cpp
  src/state/rules/reducer_predicates.cpp src/state/rules/search_predicates.cpp)
# Reducers grouped by the helpers they share.
quorvane_unit_sources(quorvane_core state_conversations
  src/state/conversation_opening.cpp src/state/conversation_ops.cpp src/state/image_effects.cpp
  src/state/read_typing_effects.cpp src/state/update/conversations.cpp src/state/update/conversation_list.cpp
  src/state/update/search.cpp)
quorvane_unit_sources(quorvane_core state_messages
  src/state/update/messages.cpp src/state/update/message_pages.cpp src/state/update/older_pages.cpp src/state/update/composer.cpp
  src/state/update/chat_clearing.cpp src/state/update/page_contents.cpp src/state/update/send_outcomes.cpp
  src/state/update/direct_send.cpp src/state/update/group_key_pages.cpp src/state/update/outbox.cpp
  src/state/update/message_lifetime.cpp src/state/update/written_order.cpp
  src/state/update/crypto.cpp src/state/update/voice_notes.cpp)
quorvane_unit_sources(quorvane_core state_servers
  src/state/member_places.cpp src/state/update/servers.cpp src/state/update/member_presence.cpp src/state/update/presence_look_ups.cpp src/state/update/server_joining.cpp src/state/update/server_opening.cpp src/state/update/server_settings.cpp
  src/state/update/server_channels.cpp src/state/update/roles.cpp src/state/update/channel_overwrites.cpp
  src/state/update/admin.cpp src/state/update/admin_restrictions.cpp src/state/update/bots.cpp
  src/state/update/links.cpp)
quorvane_unit_sources(quorvane_core state_people
  src/state/update/friends.cpp src/state/update/friends_lists.cpp src/state/update/profile_card.cpp
  src/state/update/peer_links.cpp src/state/update/peer_messages.cpp src/state/update/peer_handlers.cpp
  src/state/update/privacy.cpp src/state/update/dismiss.cpp src/state/update/people_presence.cpp)
quorvane_unit_sources(quorvane_core state_window
  src/state/update/window.cpp src/state/update/settings.cpp src/state/update/user_settings.cpp
  src/state/update/connection.cpp src/state/update/server_link.cpp src/state/update/saved_sign_in.cpp
  src/state/update/sign_in_form.cpp src/state/update/sign_out.cpp src/state/update/email_verification.cpp
  src/state/update/results.cpp src/state/update/reduce.cpp)
quorvane_unit_sources(quorvane_core state_calls
  src/state/update/calls.cpp src/state/update/screen_share.cpp src/state/update/voice_room.cpp)
