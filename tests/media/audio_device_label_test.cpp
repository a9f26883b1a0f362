// Readable device labels from raw layer names.
#include <gtest/gtest.h>

#include "media/audio_device_label.hpp"

namespace {

// The text before the colon picks the suffix, and CARD gives the name. The device number is added
// only when it is above zero and the whole text reads as a 32-bit unsigned number: 4294967295 is
// shown and 4294967296 is not. A bad number costs only its own part, so DEV=2x still leaves the
// card and its suffix.
TEST(AudioDeviceLabel, NamesReadAsCardPluginAndDevice) {
    const std::vector<std::pair<const char*, const char*>> cases{
        {"hw:CARD=PCH,DEV=0", "PCH (direct hardware)"},
        {"plughw:CARD=PCH,DEV=3", "PCH (hardware), device 3"},
        {"iec958:CARD=PCH,DEV=0", "PCH (iec958)"},
        {"CARD=PCH,DEV=2", "PCH, device 2"},
        {"hw:CARD=PCH,DEV=x", "PCH (direct hardware)"},
        {"pulse", "PulseAudio"},
        {"jack", "JACK"},
        {"default", "Default"},
        {"pipewire", "PipeWire"},
        {"Speakers (USB Audio)", "Speakers (USB Audio)"},
        // Plugins of the suffix table, and numbers at their edges.
        {"sysdefault:CARD=Generic", "Generic"},
        {"default:CARD=Generic,DEV=1", "Generic, device 1"},
        {"dmix:CARD=PCH,DEV=+7", "PCH (shared), device 7"},
        {"dsnoop:CARD=PCH", "PCH (shared)"},
        {"front:CARD=PCH,DEV=0", "PCH (stereo)"},
        {"surround40:CARD=PCH,DEV=0", "PCH (4.0 surround)"},
        {"surround51:CARD=PCH,DEV=0", "PCH (5.1 surround)"},
        {"surround71:CARD=PCH,DEV=0", "PCH (7.1 surround)"},
        {"hdmi:CARD=HDMI,DEV=4294967295", "HDMI (hdmi), device 4294967295"},
        {"hdmi:CARD=HDMI,DEV=4294967296", "HDMI (hdmi)"},
        {"hw:CARD=PCH,DEV=", "PCH (direct hardware)"},
        {"hw:CARD=PCH,DEV=-1", "PCH (direct hardware)"},
        {"hw:CARD=PCH,DEV=2x", "PCH (direct hardware)"},
        {"Pulse", "Pulse"},
    };
    // Names without a card match by exact spelling: pulse becomes PulseAudio, while Pulse comes
    // back unchanged, as does any other listed name that fits no pattern.
    for (const auto& [name, label] : cases) {
        // The raw name is printed on failure because several rows share one label.
        EXPECT_EQ(quorvane::media::audio_device_label(name), label) << name;
    }
}

}  // namespace
