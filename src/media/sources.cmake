# The media code that needs no device library; the devices themselves (media/devices) build with
# the window side, on Qt Multimedia.
list(APPEND QUORVANE_CORE_SOURCES
  src/media/voice_note.cpp
)
