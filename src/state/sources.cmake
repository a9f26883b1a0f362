list(APPEND QUORVANE_CORE_SOURCES
  src/state/app_state.cpp
  src/state/read_typing_effects.cpp
  src/state/conversation_ops.cpp
  src/state/update/reduce.cpp
  src/state/update/connection.cpp
  src/state/update/conversations.cpp
  src/state/update/messages.cpp
  src/state/update/composer.cpp
  src/state/update/links.cpp
  src/state/update/results.cpp
  src/state/update/window.cpp
  src/state/update/friends.cpp
  src/state/update/calls.cpp
  src/state/update/settings.cpp
  src/state/update/crypto.cpp
)
