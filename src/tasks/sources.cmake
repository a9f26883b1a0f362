list(APPEND QUORVANE_CORE_SOURCES
  src/tasks/task_frame.cpp
  src/tasks/update_check.cpp
  src/tasks/session_store.cpp
  src/tasks/auth_tasks.cpp
  src/tasks/run_job.cpp
  src/tasks/app_effects.cpp
  src/tasks/crypto_effects.cpp
  src/tasks/store_tasks.cpp
  src/tasks/admin_tasks.cpp
  src/tasks/settings_tasks.cpp
  src/tasks/picker_tasks.cpp
  src/tasks/message_tasks.cpp
  src/tasks/conversation_tasks.cpp
  src/tasks/friend_tasks.cpp
  src/tasks/prefs_tasks.cpp
  src/tasks/server_tasks.cpp
  src/tasks/avatar_tasks.cpp
  src/tasks/update_tasks.cpp
  src/tasks/voice_note_tasks.cpp
  src/tasks/call_tasks.cpp
  src/tasks/share_tasks.cpp
)
# Units of the test build, a few tasks of related areas each (run_job.cpp, with its own warning
# option, compiles alone).
# Sign-in, the session and what it keeps on disk.
quorvane_unit_sources(quorvane_core tasks_session
  src/tasks/task_frame.cpp src/tasks/session_store.cpp src/tasks/auth_tasks.cpp src/tasks/app_effects.cpp
  src/tasks/crypto_effects.cpp src/tasks/store_tasks.cpp)
quorvane_unit_sources(quorvane_core tasks_messages
  src/tasks/message_tasks.cpp src/tasks/conversation_tasks.cpp src/tasks/friend_tasks.cpp
  src/tasks/picker_tasks.cpp)
quorvane_unit_sources(quorvane_core tasks_servers
  src/tasks/server_tasks.cpp src/tasks/admin_tasks.cpp src/tasks/settings_tasks.cpp src/tasks/avatar_tasks.cpp
  src/tasks/prefs_tasks.cpp)
# Updates, calls and the blocking media jobs.
quorvane_unit_sources(quorvane_core tasks_media
  src/tasks/update_check.cpp src/tasks/update_tasks.cpp src/tasks/voice_note_tasks.cpp src/tasks/call_tasks.cpp
  src/tasks/share_tasks.cpp)
