list(APPEND QUORVANE_CORE_SOURCES
  src/tasks/task_frame.cpp
  src/tasks/session_store.cpp
  src/tasks/auth_tasks.cpp
  src/tasks/run_job.cpp
  src/tasks/app_effects.cpp
  src/tasks/crypto_effects.cpp
  src/tasks/admin_tasks.cpp
  src/tasks/settings_tasks.cpp
  src/tasks/picker_tasks.cpp
  src/tasks/message_tasks.cpp
  src/tasks/conversation_tasks.cpp
  src/tasks/friend_tasks.cpp
  src/tasks/prefs_tasks.cpp
  src/tasks/server_tasks.cpp
  src/tasks/image_pick.cpp
  src/tasks/avatar_tasks.cpp
)
