# The media code below the devices; the devices themselves (media/devices) build with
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
  src/media/audio/jitter_queue.cpp
  src/media/audio/mic_processor.cpp
  src/media/audio/pitch_repeat.cpp
  src/media/audio/sample_formats.cpp
  src/media/audio/speaker_buffer.cpp
  src/media/audio/speaker_output.cpp
  src/media/call/call_media_tasks.cpp
  src/media/call/call_session.cpp
  src/media/call/call_stats.cpp
  src/media/call/share_channel.cpp
  src/media/call/share_control.cpp
  src/media/room/room_media_tasks.cpp
  src/media/room/room_voice.cpp
  src/media/room/voice_links.cpp
  src/media/call/share_stats.cpp
  src/media/screenshare/frame_shape.cpp
  src/media/screenshare/jpeg_codec.cpp
  src/media/screenshare/share_chunks.cpp
  src/media/screenshare/screen_capture.cpp
  src/media/screenshare/share_sources.cpp
  src/media/screenshare/x11_screen.cpp
  src/media/webrtc/connection_stats.cpp
  src/media/webrtc/data_channel.cpp
  src/media/webrtc/gst_functions.cpp
  src/media/webrtc/peer_connection.cpp
  src/media/webrtc/peer_signals.cpp
  src/media/webrtc/sdp_text.cpp
  src/media/webrtc/voice_pad.cpp
)
# Units of the test build.
quorvane_unit_sources(quorvane_core media_audio
  src/media/audio/adpcm.cpp src/media/audio/filters.cpp src/media/audio/jitter_queue.cpp src/media/audio/mic_processor.cpp
  src/media/audio/pitch_repeat.cpp src/media/audio/sample_formats.cpp src/media/audio/speaker_buffer.cpp src/media/audio/speaker_output.cpp)
# The device side: threads and buffers, no network.
quorvane_unit_sources(quorvane_core media_devices
  src/media/audio_device_label.cpp src/media/audio_devices.cpp src/media/loopback_capture.cpp
  src/media/voice_note.cpp src/media/wav_clip.cpp)
# The call's and the room's coroutines.
quorvane_unit_sources(quorvane_core media_call
  src/media/session_support.cpp src/media/call/call_media_tasks.cpp src/media/call/call_session.cpp
  src/media/call/call_stats.cpp src/media/call/share_control.cpp src/media/call/share_stats.cpp)
quorvane_unit_sources(quorvane_core media_room
  src/media/call/share_channel.cpp src/media/room/room_media_tasks.cpp src/media/room/room_voice.cpp
  src/media/room/voice_links.cpp)
quorvane_unit_sources(quorvane_core media_share
  src/media/screenshare/frame_shape.cpp src/media/screenshare/jpeg_codec.cpp
  src/media/screenshare/share_chunks.cpp src/media/screenshare/screen_capture.cpp
  src/media/screenshare/share_sources.cpp src/media/screenshare/x11_screen.cpp)
# GStreamer's headers; the table of its functions (gst_functions.cpp) compiles alone.
quorvane_unit_sources(quorvane_core media_webrtc
  src/media/webrtc/peer_connection.cpp src/media/webrtc/peer_signals.cpp src/media/webrtc/voice_pad.cpp src/media/webrtc/data_channel.cpp
  src/media/webrtc/connection_stats.cpp src/media/webrtc/sdp_text.cpp)
