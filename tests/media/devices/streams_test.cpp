// The call microphone and speaker on the real device layer: the microphone thread captures the
// tone fed to the server's pipe source, the speaker thread plays into the null sink and its monitor hears it, and the
// texts when a device is missing.
#include <algorithm>
#include <future>
#include <mutex>

#include "devices_fixture.hpp"
#include "media/audio_devices.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "runtime/channel.hpp"

namespace q = quorvane;
using q::testing::Captured;
using q::testing::collect_into;
using q::testing::pulse;
using q::testing::pump_until;
using namespace std::chrono_literals;

namespace {

class Streams : public q::testing::PulseTest {};

// Opens the microphone `name`, captures for a moment and gives what came.
std::shared_ptr<Captured> capture(const q::media::QtAudioHost& host, const std::optional<std::string>& name,
                                  const std::shared_ptr<q::media::StreamLevel>& level = nullptr) {
    auto captured = std::make_shared<Captured>();
    auto [stop, rx] = q::media::make_stop_channel();
    const auto opened = q::media::open_microphone(&host, name, collect_into(captured), rx, level);
    EXPECT_TRUE(opened.has_value()) << opened.error().detail;
    std::this_thread::sleep_for(700ms);
    stop.send();
    return captured;
}

TEST_F(Streams, TheMicrophoneThreadCapturesTheTone) {
    q::media::QtAudioHost host;
    auto level = std::make_shared<q::media::StreamLevel>();
    const auto captured = capture(host, std::nullopt, level);
    std::lock_guard lock(captured->mutex);
    EXPECT_EQ(captured->channels, 1);
    EXPECT_EQ(captured->rate, 48000u);
    ASSERT_GT(captured->samples.size(), 9600u) << "less than 0.2 s arrived";
    // Past the stream's first block, which may start in silence.
    const std::vector<float> steady(captured->samples.begin() + 4800, captured->samples.end());
    EXPECT_NEAR(q::testing::crossing_frequency(steady, 48000), 440.0, 5.0);
    EXPECT_NEAR(q::testing::rms(steady), 0.5 / std::sqrt(2.0), 0.03);
    EXPECT_NEAR(level->peak.load(), 0.5f, 0.03f);
    // The voice comes in steps of at most one 20 ms packet, not in the server's large blocks
    // (nine in ten: a pipe source that fell behind on a busy machine reads its backlog at once).
    auto blocks = captured->blocks;
    std::ranges::sort(blocks);
    EXPECT_LE(blocks[blocks.size() * 9 / 10], 960u);
}

TEST_F(Streams, ANamedMicrophoneIsFoundAndAGoneOneFallsBackToTheDefault) {
    q::media::QtAudioHost host;
    const auto names = q::media::list_input_devices(&host);
    ASSERT_NE(std::find(names.begin(), names.end(), "Test_Mic"), names.end());
    for (const char* name : {"Test_Mic", "A microphone unplugged since"}) {
        SCOPED_TRACE(name);
        const auto captured = capture(host, std::string(name));
        std::lock_guard lock(captured->mutex);
        ASSERT_GT(captured->samples.size(), 9600u);
        const std::vector<float> steady(captured->samples.begin() + 4800, captured->samples.end());
        EXPECT_NEAR(q::testing::crossing_frequency(steady, 48000), 440.0, 5.0);
    }
}

TEST_F(Streams, TheSpeakerThreadPlaysIntoTheSinkAndItsMonitorHearsIt) {
    q::media::QtAudioHost host;
    EXPECT_EQ(q::media::list_output_devices(&host), std::vector<std::string>{"Test_Speakers"});
    std::uint32_t made_rate = 0;
    auto level = std::make_shared<q::media::StreamLevel>();
    auto [stop, rx] = q::media::make_stop_channel();
    const auto opened = q::media::open_speaker(
        &host, std::nullopt,
        [&made_rate](std::uint16_t, std::uint32_t rate) {
            made_rate = rate;
            // 1 kHz at half scale, at the device's rate.
            return [rate, n = std::uint64_t{0}](std::span<float> frames) mutable {
                for (float& v : frames)
                    v = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * 1000.0 * static_cast<double>(n++) / rate));
            };
        },
        rx, level);
    ASSERT_TRUE(opened.has_value()) << opened.error().detail;
    EXPECT_EQ(made_rate, 48000u);
    std::this_thread::sleep_for(200ms);
    const auto heard = q::testing::as_float(pulse->record("speakers.monitor", 0.6));
    ASSERT_GT(heard.size(), 9600u);
    const std::vector<float> steady(heard.begin() + 2400, heard.end());
    EXPECT_NEAR(q::testing::crossing_frequency(steady, 24000), 1000.0, 10.0);
    EXPECT_NEAR(q::testing::rms(steady), 0.5 / std::sqrt(2.0), 0.05);
    EXPECT_NEAR(level->peak.load(), 0.5f, 0.01f);
    EXPECT_EQ(pulse->playing_streams(), 1);
    stop.send();
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 0; })) << "the stream stayed after its stop";
}

// Three speakers of one description (the standard one and two more), each chosen once and
// playing a tone of its own at the same time: each tone comes out of its own sink alone. A
// setting saved as the description, before devices had ids, takes the first of that name.
TEST_F(Streams, OfSpeakersOfOneNameTheChosenOnePlays) {
    q::testing::LoadedModules loaded;
    for (const char* sink : {"twin_a", "twin_b"})
        loaded.load("module-null-sink rate=48000 sink_name=" + std::string(sink) +
                    " sink_properties=device.description=Test_Speakers");
    q::media::QtAudioHost host;
    auto sinks_named = [&] {
        std::vector<std::string> ids;
        for (const auto& d : host.output_devices().value_or(std::vector<q::platform::AudioOutputHandle>{}))
            if (d->name() == "Test_Speakers") ids.push_back(d->id());
        return ids;
    };
    ASSERT_TRUE(pump_until([&] { return sinks_named().size() == 3; }));
    ASSERT_EQ(sinks_named().front(), "speakers") << "the layer lists the standard sink first";
    struct Case {
        std::string chosen, plays_on;
        double frequency;
    };
    const std::vector<Case> cases{{"twin_b", "twin_b", 1000.0}, {"twin_a", "twin_a", 700.0}, {"Test_Speakers", "speakers", 450.0}};
    std::vector<q::media::StopSender> stops;
    for (const auto& c : cases) {
        auto [stop, rx] = q::media::make_stop_channel();
        const auto opened = q::media::open_speaker(&host, c.chosen, [f = c.frequency](std::uint16_t, std::uint32_t rate) {
            return [f, rate, n = std::uint64_t{0}](std::span<float> frames) mutable {
                for (float& v : frames)
                    v = 0.5f * static_cast<float>(std::sin(2 * 3.14159265358979 * f * static_cast<double>(n++) / rate));
            };
        }, rx);
        ASSERT_TRUE(opened.has_value()) << c.chosen << ": " << opened.error().detail;
        stops.push_back(std::move(stop));
    }
    std::this_thread::sleep_for(200ms);
    std::vector<std::future<std::vector<float>>> recorded;
    for (const auto& c : cases)
        recorded.push_back(std::async(std::launch::async, [sink = c.plays_on] {
            return q::testing::as_float(pulse->record(sink + ".monitor", 0.5));
        }));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].chosen);
        const auto heard = recorded[i].get();
        ASSERT_GT(heard.size(), 4800u);
        EXPECT_NEAR(q::testing::sounding_frequency(heard, 24000), cases[i].frequency, 10.0);
        // One tone at half scale; a second stream on the same sink would raise it.
        EXPECT_NEAR(q::testing::rms(heard), 0.5 / std::sqrt(2.0), 0.05);
    }
    for (auto& stop : stops) stop.send();
    EXPECT_TRUE(pump_until([] { return pulse->playing_streams() == 0; }));
}

// With every device unloaded: the texts of a machine without sound devices. The standard
// devices come back afterwards.
TEST_F(Streams, WithoutDevicesTheOpenersSaySo) {
    q::media::QtAudioHost host;
    const auto modules = pulse->pactl("list short modules");
    ASSERT_TRUE(modules.has_value());
    std::vector<std::uint32_t> unloaded;
    for (const char* kind : {"module-null-sink", "module-pipe-source"}) {
        for (std::size_t at = modules->find(kind); at != std::string::npos; at = modules->find(kind, at + 1)) {
            const auto line = modules->rfind('\n', at);
            unloaded.push_back(static_cast<std::uint32_t>(std::stoul(modules->substr(line == std::string::npos ? 0 : line + 1))));
        }
    }
    for (const auto index : unloaded) pulse->unload(index);
    ASSERT_TRUE(pump_until([&] {
        return q::media::list_input_devices(&host).empty() && q::media::list_output_devices(&host).empty() &&
               host.default_input_device() == nullptr && host.default_output_device() == nullptr;
    }));
    auto [stop, rx] = q::media::make_stop_channel();
    using Device = q::api::DeviceFailure::Device;
    EXPECT_EQ(q::media::open_microphone(&host, std::nullopt, collect_into(std::make_shared<Captured>()), rx).error(),
              (q::api::DeviceFailure{Device::Microphone, q::api::DeviceFailure::Kind::NotFound}));
    EXPECT_EQ(q::media::open_speaker(&host, std::string("Test_Speakers"), [](std::uint16_t, std::uint32_t) {
                  return [](std::span<float> frames) { std::ranges::fill(frames, 0.0f); };
              }, rx).error(),
              (q::api::DeviceFailure{Device::Speaker, q::api::DeviceFailure::Kind::NotFound}));

    pulse->load_standard_devices();
    ASSERT_TRUE(pump_until([&] {
        return host.default_input_device() != nullptr && host.default_output_device() != nullptr &&
               host.default_input_device()->name() == "Test_Mic";
    }));
}

}  // namespace

namespace {

// The call chain on the real devices: the microphone's tone leaves as 244-byte voice packets,
// about fifty a second; the speaker plays a 1 kHz tone put in the 24 kHz buffer at the sink's
// rate, and the monitor hears 1 kHz.
TEST_F(Streams, TheCallChainRunsOnBothDevices) {
    q::media::QtAudioHost host;
    auto [packets_tx, packets_rx] = q::runtime::make_channel<std::vector<std::uint8_t>>();
    auto mute = std::make_shared<std::atomic<bool>>(false);
    auto gate = std::make_shared<std::atomic<float>>(0.0f);
    auto mic_stop = q::media::make_stop_channel();
    const auto mic = q::media::open_microphone(&host, std::nullopt, mute, gate, packets_tx, mic_stop.second);
    ASSERT_TRUE(mic.has_value()) << mic.error().detail;
    const auto mic_opened = std::chrono::steady_clock::now();

    auto buffer = std::make_shared<q::media::SpeakerBuffer>();
    std::vector<std::int16_t> tone(48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(12000 * std::sin(2 * 3.14159265358979 * 1000.0 * static_cast<double>(i) / 24000));
    q::media::speaker_append(*buffer, q::media::call_peer, tone, tone.size());
    auto deafen = std::make_shared<std::atomic<bool>>(false);
    auto speaker_stop = q::media::make_stop_channel();
    const auto speaker = q::media::open_speaker(&host, std::nullopt, buffer, deafen, speaker_stop.second);
    ASSERT_TRUE(speaker.has_value()) << speaker.error().detail;
    std::this_thread::sleep_for(200ms);
    const auto heard = q::testing::as_float(pulse->record("speakers.monitor", 0.5));
    speaker_stop.first.send();
    mic_stop.first.send();
    const double captured_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - mic_opened).count();
    std::this_thread::sleep_for(100ms);  // the stream is gone; what it sent is all there

    ASSERT_GT(heard.size(), 9600u);
    const std::vector<float> steady(heard.begin() + 2400, heard.end());
    EXPECT_NEAR(q::testing::crossing_frequency(steady, 24000), 1000.0, 10.0);
    EXPECT_GT(q::testing::rms(steady), 0.1);

    int count = 0;
    while (auto p = packets_rx.try_recv()) {
        ++count;
        ASSERT_EQ(p->size(), 244u);
        EXPECT_EQ((*p)[0], 0xA7);
    }
    // 50 packets a second while the stream ran, give or take the device's blocks.
    EXPECT_NEAR(count, 50.0 * captured_s, 15.0) << captured_s << " s";
}

}  // namespace
