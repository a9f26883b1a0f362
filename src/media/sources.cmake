# The media code that needs no device library; the devices themselves (media/devices) build with
# the window side, on Qt Multimedia.
list(APPEND QUORVANE_CORE_SOURCES
  src/media/audio_device_label.cpp
  src/media/audio_devices.cpp
  src/media/loopback_capture.cpp
  src/media/session_support.cpp
  src/media/voice_note.cpp
  src/media/wav_clip.cpp
  src/media/audio/adpcm.cpp
  src/media/audio/filters.cpp
  src/media/audio/mic_processor.cpp
  src/media/audio/sample_formats.cpp
  src/media/audio/speaker_buffer.cpp
  src/media/audio/speaker_output.cpp
  src/media/call/call_media_tasks.cpp
  src/media/call/call_session.cpp
  src/media/call/call_stats.cpp
  src/media/call/share_control.cpp
  src/media/room/room_media_tasks.cpp
  src/media/room/room_voice.cpp
  src/media/room/voice_links.cpp
  src/media/webrtc/peer_connection.cpp
  src/media/webrtc/sdp_text.cpp
)
