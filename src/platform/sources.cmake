list(APPEND QUORVANE_CORE_SOURCES
  src/platform/open_url.cpp
  src/platform/data_dir.cpp
  src/platform/protect.cpp
  src/platform/process.cpp
  src/platform/bspatch.cpp
  src/platform/self_replace.cpp
  src/platform/activity.cpp
  src/platform/process_list.cpp
  src/platform/url_scheme.cpp
  src/platform/single_instance.cpp
  src/platform/launch_feedback.cpp
  src/platform/host_name.cpp
  src/platform/desktop_notification.cpp
  src/platform/audio_input.cpp
  src/platform/voice_note_recorder.cpp
  src/platform/sound_requests.cpp
  src/platform/gpu_probe.cpp
  src/platform/loaded_library.cpp
)
# Units of the test build.
# Processes, files and sockets of the system.
quorvane_unit_sources(quorvane_core platform_system
  src/platform/open_url.cpp src/platform/data_dir.cpp src/platform/process.cpp src/platform/self_replace.cpp
  src/platform/url_scheme.cpp src/platform/single_instance.cpp src/platform/host_name.cpp)
# The desktop: X, the patcher, the libraries loaded at their first use. The keyring
# (protect.cpp, libsecret's and GIO's headers) compiles alone.
quorvane_unit_sources(quorvane_core platform_desktop
  src/platform/bspatch.cpp src/platform/activity.cpp src/platform/process_list.cpp
  src/platform/gpu_probe.cpp src/platform/loaded_library.cpp src/platform/launch_feedback.cpp)
quorvane_unit_sources(quorvane_core platform_sound
  src/platform/desktop_notification.cpp src/platform/audio_input.cpp src/platform/voice_note_recorder.cpp
  src/platform/sound_requests.cpp)
