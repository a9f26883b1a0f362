list(APPEND QUORVANE_CORE_SOURCES
  src/net/http/connect.cpp
  src/net/http/http_client.cpp
  src/net/http/tls_context.cpp
  src/net/http/url_policy.cpp
  src/net/client/client.cpp
  src/net/client/outcome_failure.cpp
  src/net/client/presence_lookup.cpp
  src/net/client/shared_gets.cpp
  src/net/client/upload.cpp
  src/net/client/avatar_upload.cpp
  src/net/realtime/ws.cpp
  src/net/realtime/ws_frame.cpp
  src/net/dispatch/frame.cpp
  src/net/dispatch/router.cpp
  src/net/dispatch/auth/dispatch_auth.cpp
  src/net/dispatch/conv/dispatch_conv.cpp
  src/net/dispatch/conv/dispatch_conv_conversations.cpp
  src/net/dispatch/conv/dispatch_conv_messages.cpp
  src/net/dispatch/friends/dispatch_friends.cpp
  src/net/dispatch/profile/dispatch_profile.cpp
  src/net/dispatch/profile/dispatch_profile_compose.cpp
  src/net/dispatch/profile/dispatch_profile_group_keys.cpp
  src/net/dispatch/servers/dispatch_servers.cpp
  src/net/dispatch/servers/dispatch_servers_channels.cpp
  src/net/dispatch/servers/dispatch_servers_overwrites.cpp
  src/net/dispatch/servers/dispatch_servers_roles.cpp
  src/net/dispatch/servers/dispatch_servers_server.cpp
  src/net/dispatch/misc/dispatch_misc.cpp
  src/net/dispatch/misc/dispatch_misc_admin.cpp
  src/net/dispatch/media/dispatch_media.cpp
  src/net/peer/invite_waits.cpp
  src/net/peer/peer_link_types.cpp
  src/net/peer/relay_notice.cpp
)
# Units of the test build: files that instantiate the same Asio, Beast and JSON templates.
# The connection and HTTP exchange over TLS.
quorvane_unit_sources(quorvane_core net_http
  src/net/http/connect.cpp src/net/http/http_client.cpp src/net/http/tls_context.cpp
  src/net/http/url_policy.cpp)
# The client and its frame reader. The socket (ws.cpp), the heaviest file of the layer at about
# 1.4 GB, compiles alone.
quorvane_unit_sources(quorvane_core net_client
  src/net/client/client.cpp src/net/client/outcome_failure.cpp src/net/client/presence_lookup.cpp
  src/net/client/upload.cpp src/net/client/avatar_upload.cpp src/net/realtime/ws_frame.cpp)
quorvane_unit_sources(quorvane_core net_servers
  src/net/dispatch/servers/dispatch_servers.cpp src/net/dispatch/servers/dispatch_servers_channels.cpp
  src/net/dispatch/servers/dispatch_servers_overwrites.cpp src/net/dispatch/servers/dispatch_servers_roles.cpp
  src/net/dispatch/servers/dispatch_servers_server.cpp)
quorvane_unit_sources(quorvane_core net_conv
  src/net/dispatch/auth/dispatch_auth.cpp src/net/dispatch/conv/dispatch_conv.cpp
  src/net/dispatch/conv/dispatch_conv_conversations.cpp src/net/dispatch/conv/dispatch_conv_messages.cpp)
quorvane_unit_sources(quorvane_core net_profile
  src/net/dispatch/friends/dispatch_friends.cpp src/net/dispatch/profile/dispatch_profile.cpp
  src/net/dispatch/profile/dispatch_profile_compose.cpp src/net/dispatch/profile/dispatch_profile_group_keys.cpp)
# The router, the frame reader and the remaining dispatchers.
quorvane_unit_sources(quorvane_core net_misc
  src/net/dispatch/frame.cpp src/net/dispatch/router.cpp src/net/dispatch/misc/dispatch_misc.cpp
  src/net/dispatch/misc/dispatch_misc_admin.cpp src/net/dispatch/media/dispatch_media.cpp)
quorvane_unit_sources(quorvane_core net_peer
  src/net/peer/invite_waits.cpp src/net/peer/peer_link_types.cpp src/net/peer/relay_notice.cpp)
