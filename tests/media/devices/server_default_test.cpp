// With no device chosen, every stream opens on the device the sound server names its default,
// not on the first it lists: a second microphone and a second speaker are made the server's
// defaults, and the server's own list says which device each of our streams runs on. The call
// streams tell the server what they are (a phone call, from this program).
#include <future>
#include <map>
#include <sstream>

#include "devices_fixture.hpp"
#include "media/audio_devices.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/devices/sound_player.hpp"
#include "media/voice_note.hpp"
#include "platform/sound_requests.hpp"

namespace q = quorvane;
using q::testing::pulse;
using q::testing::pump_until;
using namespace std::chrono_literals;

namespace {

// One stream in the server's list: the device it runs on and its properties.
struct ServerStream {
    std::string device;
    std::map<std::string, std::string> properties;
};

// The server's streams of one direction ("source-outputs" or "sink-inputs"), by media.name.
std::map<std::string, ServerStream> server_streams(const std::string& kind) {
    // A source output names its source by index and a sink input its sink, so the matching device
    // list is read first to turn indexes into names.
    const std::string devices_kind = kind == "source-outputs" ? "sources" : "sinks";
    std::map<std::string, std::string> device_names;  // index -> name
    std::istringstream devices(pulse->pactl("list short " + devices_kind).value_or(""));
    for (std::string line; std::getline(devices, line);) {
        std::istringstream fields(line);
        std::string index, name;
        fields >> index >> name;
        device_names[index] = name;
    }
    std::map<std::string, ServerStream> out;
    std::istringstream listing(pulse->pactl("list " + kind).value_or(""));
    ServerStream current;
    // Files the stream read so far under its media.name. One without that property is dropped, and
    // of two with the same name the later replaces the earlier.
    auto flush = [&] {
        if (current.properties.contains("media.name")) out[current.properties["media.name"]] = current;
        current = {};
    };
    const std::string device_key = kind == "source-outputs" ? "Source: " : "Sink: ";
    for (std::string line; std::getline(listing, line);) {
        // A blank line gives npos here. The min turns it into the line's length, so substr returns
        // an empty string instead of throwing.
        const auto text = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
        // A header closes the stream before it. At the first header `current` is still empty, so
        // nothing is stored.
        if (text.starts_with("Source Output #") || text.starts_with("Sink Input #")) flush();
        if (text.starts_with(device_key)) current.device = device_names[text.substr(device_key.size())];
        // For `media.role = "phone"` eq is 10 and the text 20 long: the key is the first 10
        // characters, the value the 20 - 10 - 5 = 5 characters from 14 on.
        if (const auto eq = text.find(" = \""); eq != std::string::npos && text.ends_with("\""))
            current.properties[text.substr(0, eq)] = text.substr(eq + 4, text.size() - eq - 5);
    }
    // No header follows the last stream, so it is stored here.
    flush();
    return out;
}

class ServerDefaults : public q::testing::PulseTest {
protected:
    void SetUp() override {
        PulseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to leave by
        // itself.
        if (IsSkipped()) return;
        // Listed after the standard ones, and made the defaults. The source stays for the
        // program's run (its feeder with it); after a test that unloads every source, another
        // of a new name (a new pipe) stands in.
        if (pulse->pactl("list short sources").value_or("").find("\t" + mic_name() + "\t") == std::string::npos) {
            // The first test finds no second_mic_0 and adds second_mic_1. Later tests keep that
            // name for as long as the server lists it.
            ++mic_serial;
            pulse->add_tone_source(mic_name(), "Second_Mic", 660.0);
        }
        loaded.load("module-null-sink sink_name=second_speakers rate=48000 sink_properties=device.description=Second_Speakers");
        // A failed ASSERT in SetUp keeps the test body from running, so no test goes on with the
        // wrong defaults.
        ASSERT_TRUE(pulse->pactl("set-default-source " + mic_name()).has_value());
        ASSERT_TRUE(pulse->pactl("set-default-sink second_speakers").has_value());
    }
    void TearDown() override {
        (void)pulse->pactl("set-default-source mic");
        (void)pulse->pactl("set-default-sink speakers");
    }
    static std::string mic_name() { return "second_mic_" + std::to_string(mic_serial); }
    // Static, because googletest builds a new fixture object for each test and a plain member
    // would start again at zero.
    static inline int mic_serial = 0;
    q::testing::LoadedModules loaded;
};

TEST_F(ServerDefaults, TheCallMicrophoneOpensTheServersDefaultSourceAndSaysItIsACall) {
    q::media::QtAudioHost host;
    auto captured = std::make_shared<q::testing::Captured>();
    auto [stop, rx] = q::media::make_stop_channel();
    const auto opened = q::media::open_microphone(&host, std::nullopt, q::testing::collect_into(captured), rx);
    ASSERT_TRUE(opened.has_value()) << opened.error().detail;
    std::this_thread::sleep_for(600ms);
    // Read before the stop, while the stream is still running and listed.
    const auto streams = server_streams("source-outputs");
    stop.send();
    ASSERT_TRUE(streams.contains("Quorvane call microphone"));
    const auto& mic = streams.at("Quorvane call microphone");
    EXPECT_EQ(mic.device, mic_name());
    EXPECT_EQ(mic.properties.at("media.role"), "phone");
    EXPECT_EQ(mic.properties.at("application.name"), "Quorvane");
    EXPECT_EQ(mic.properties.at("application.icon_name"), "quorvane");
    std::lock_guard lock(captured->mutex);
    // 9600 samples are 0.2 s at 48 kHz, well under the 600 ms waited. At least 0.1 s is left once
    // the first 4800 are dropped as start-up.
    ASSERT_GT(captured->samples.size(), 9600u);
    const std::vector<float> steady(captured->samples.begin() + 4800, captured->samples.end());
    // 660 Hz is the tone SetUp feeds the second microphone, so the sound itself confirms the
    // source, not just the server's list.
    EXPECT_NEAR(q::testing::crossing_frequency(steady, 48000), 660.0, 5.0);
}

TEST_F(ServerDefaults, TheCallSpeakerPlaysOnTheServersDefaultSinkAndSaysItIsACall) {
    q::media::QtAudioHost host;
    auto [stop, rx] = q::media::make_stop_channel();
    const auto opened = q::media::open_speaker(&host, std::nullopt, [](std::uint16_t, std::uint32_t rate) {
        // `n` lives in the returned closure, so the sine carries on from one buffer to the next
        // without a jump. At a rate of 48000 one cycle takes 48 floats.
        return [rate, n = std::uint64_t{0}](std::span<float> frames) mutable {
            for (float& v : frames)
                v = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 1000.0 * static_cast<double>(n++) / rate));
        };
    }, rx);
    ASSERT_TRUE(opened.has_value()) << opened.error().detail;
    std::this_thread::sleep_for(200ms);
    const auto streams = server_streams("sink-inputs");
    const auto heard = q::testing::as_float(pulse->record("second_speakers.monitor", 0.5));
    stop.send();
    ASSERT_TRUE(streams.contains("Quorvane call speaker"));
    const auto& speaker = streams.at("Quorvane call speaker");
    EXPECT_EQ(speaker.device, "second_speakers");
    EXPECT_EQ(speaker.properties.at("media.role"), "phone");
    EXPECT_EQ(speaker.properties.at("application.name"), "Quorvane");
    ASSERT_GT(heard.size(), 4800u);
    EXPECT_NEAR(q::testing::sounding_frequency(heard, 24000), 1000.0, 10.0);
    // The stop takes effect on the server some time after the send, so the list is polled until
    // the stream is gone.
    EXPECT_TRUE(pump_until([] { return !server_streams("sink-inputs").contains("Quorvane call speaker"); }));
}

TEST_F(ServerDefaults, AVoiceNoteRecordsTheServersDefaultSource) {
    q::media::QtAudioHost host;
    auto recorder = q::media::start_microphone(&host, std::nullopt);
    ASSERT_TRUE(recorder.has_value()) << recorder.error().detail;
    std::this_thread::sleep_for(800ms);
    const auto streams = server_streams("source-outputs");
    const auto wav = q::media::finish_voice_note(std::move(*recorder));
    // The note's stream is looked for by its device, whatever its media.name.
    bool on_second = false;
    for (const auto& [name, s] : streams) on_second = on_second || s.device == mic_name();
    EXPECT_TRUE(on_second) << "no stream on the default source";
    ASSERT_TRUE(wav.has_value());
    // A 44-byte WAV header, then two bytes for each of 9600 samples.
    ASSERT_GT(wav->size(), 44u + 2 * 9600u);
    std::vector<float> samples;
    // Samples are little-endian 16-bit: bytes 0x00 0x40 make 16384, which is 0.5. An odd last byte
    // is left out.
    for (std::size_t i = 44; i + 1 < wav->size(); i += 2)
        samples.push_back(float(std::int16_t((*wav)[i] | ((*wav)[i + 1] << 8))) / 32768.0f);
    const std::vector<float> steady(samples.begin() + samples.size() / 4, samples.end());
    // The header holds the sample rate in bytes 24 to 27, lowest first: 0x80 0xBB 0 0 is 48000.
    // The top byte is widened to unsigned before its shift, clear of int's sign bit.
    const std::uint32_t rate = (*wav)[24] | ((*wav)[25] << 8) | ((*wav)[26] << 16) | (std::uint32_t((*wav)[27]) << 24);
    EXPECT_NEAR(q::testing::crossing_frequency(steady, rate), 660.0, 8.0);
}

TEST_F(ServerDefaults, AMessageSoundPlaysOnTheServersDefaultSink) {
    q::platform::install_sound_player(q::media::start_sound_player);
    // The request is made from within the recording, so the chime's start is not missed.
    const auto heard = q::testing::bursts(
        q::testing::as_float(pulse->record("second_speakers.monitor", 1.2, [] { q::platform::request_message_sound(std::nullopt); })),
        24000);
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(pump_until([] { return !server_streams("sink-inputs").contains("Quorvane sound"); }));
}

}  // namespace
