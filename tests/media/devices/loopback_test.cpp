// System-audio capture on the real device layer. The share takes the sound server's monitor of
// the default output (Qt Multimedia 6.4 lists no monitor sources; the layer opens it through
// libpulse). A layer without monitors takes an input whose name says it carries the output;
// here each such input is what a desktop would set up: a remap source of a sink's monitor,
// under a name that says what it is.
#include <mutex>

#include "devices_fixture.hpp"
#include "media/audio_devices.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/loopback_capture.hpp"
#include "runtime/runtime.hpp"

namespace q = quorvane;
using q::testing::pulse;
using q::testing::pump_until;
using namespace std::chrono_literals;

namespace {

const std::string cable = "CABLE Output (VB-Audio Virtual Cable)";
const std::string mix = "Stereo Mix (Realtek Audio)";

class Loopback : public q::testing::PulseTest {
protected:
    // A source that does not qualify, then two that do, carrying the sinks "cable" and "mix".
    void load_inputs() {
        loaded_.push_back(pulse->load("module-null-source source_name=usb " + described("Microphone (USB)")));
        for (const auto& [sink, name] : {std::pair{"cable", cable}, std::pair{"mix", mix}}) {
            loaded_.push_back(pulse->load("module-null-sink rate=48000 sink_name=" + std::string(sink)));
            loaded_.push_back(pulse->load("module-remap-source master=" + std::string(sink) + ".monitor source_name=" +
                                          std::string(sink) + "_out " + described(name)));
        }
    }
    // The source's description as one shell word that the server's argument parser takes whole.
    static std::string described(const std::string& name) {
        return "\"source_properties='device.description=\\\"" + name + "\\\"'\"";
    }
    void TearDown() override {
        (void)pulse->pactl("set-default-sink speakers");
        for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) pulse->unload(*it);
    }
    std::vector<std::uint32_t> loaded_;
};

std::vector<std::string> inputs_of(const q::media::QtAudioHost& host) { return q::media::list_input_devices(&host); }

TEST_F(Loopback, TheInputIsPickedByTheNameRule) {
    q::media::QtAudioHost host;
    EXPECT_EQ(q::media::find_loopback_device(host), nullptr) << "the test microphone does not qualify";
    load_inputs();
    ASSERT_TRUE(pump_until([&] {
        const auto names = inputs_of(host);
        return std::find(names.begin(), names.end(), mix) != names.end() &&
               std::find(names.begin(), names.end(), cable) != names.end();
    }));
    const auto names = inputs_of(host);
    ASSERT_LT(std::find(names.begin(), names.end(), cable), std::find(names.begin(), names.end(), mix))
        << "the layer lists the cable first";
    const auto picked = q::media::find_loopback_device(host);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->name(), cable);
}

q::runtime::Task<void> keep(std::shared_ptr<std::mutex> mutex, std::shared_ptr<std::vector<std::vector<std::uint8_t>>> sent,
                            std::vector<std::uint8_t> message) {
    std::lock_guard lock(*mutex);
    sent->push_back(std::move(message));
    co_return;
}

// Starts a capture through `start(executor, send, stop, system_audio)`, takes 30 packets, checks
// each is a 963-byte system-audio message and stops the share: nothing more is sent and the
// capture's stream goes. The samples of what was sent.
template <class Start>
std::vector<std::int16_t> captured_by(Start start) {
    q::runtime::Runtime rt(1, 1);
    auto mutex = std::make_shared<std::mutex>();
    auto sent = std::make_shared<std::vector<std::vector<std::uint8_t>>>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto system_audio = std::make_shared<std::atomic<bool>>(true);
    std::vector<std::int16_t> samples;
    const bool started = start(
        rt.executor(), [mutex, sent](std::vector<std::uint8_t> m) { return keep(mutex, sent, std::move(m)); }, stop,
        system_audio);
    EXPECT_TRUE(started);
    if (!started) return samples;
    EXPECT_TRUE(pump_until([&] {
        std::lock_guard lock(*mutex);
        return sent->size() >= 30;
    }));
    {
        std::lock_guard lock(*mutex);
        for (const auto& m : *sent) {
            EXPECT_EQ(m.size(), 963u);
            EXPECT_EQ(m[0], 4);
            if (const auto s = q::media::read_system_audio_packet(m)) samples.insert(samples.end(), s->begin(), s->end());
        }
    }
    stop->store(true);
    std::this_thread::sleep_for(300ms);  // the thread sees the flag within 50 ms
    std::size_t count = 0;
    {
        std::lock_guard lock(*mutex);
        count = sent->size();
    }
    std::this_thread::sleep_for(300ms);
    {
        std::lock_guard lock(*mutex);
        EXPECT_EQ(sent->size(), count);
    }
    // The remap sources read their monitors through source outputs of their own; a client's
    // comes through the native protocol.
    EXPECT_EQ(pulse->pactl("list short source-outputs").value_or("?").find("protocol-native"), std::string::npos)
        << "the capture stream stayed";
    return samples;
}

// The frequency and level of what was captured, past its first 100 ms.
std::pair<double, double> tone_of(const std::vector<std::int16_t>& samples) {
    if (samples.size() <= 2400) return {0.0, 0.0};
    const auto heard = q::testing::as_float(samples);
    const std::vector<float> steady(heard.begin() + 2400, heard.end());
    return {q::testing::crossing_frequency(steady, 24000), q::testing::rms(steady)};
}

// The computer plays a tone into its default sink; then another sink becomes the default and
// plays another tone: each share sends the tone of the output that is the default when it
// starts, in 24 kHz packets.
TEST_F(Loopback, TheShareCapturesWhatPlaysIntoTheDefaultOutput) {
    q::media::QtAudioHost host;
    loaded_.push_back(pulse->load("module-null-sink rate=48000 sink_name=headset sink_properties=device.description=Headset"));
    struct Case {
        const char* default_sink;
        double frequency;
    };
    for (const auto& c : {Case{"speakers", 1000.0}, Case{"headset", 600.0}}) {
        SCOPED_TRACE(c.default_sink);
        ASSERT_TRUE(pulse->pactl(std::string("set-default-sink ") + c.default_sink).has_value());
        // One tone at a time: the server moves a playing stream along with the default.
        const auto tone = pulse->load("module-sine sink=" + std::string(c.default_sink) +
                                      " frequency=" + std::to_string(int(c.frequency)));
        const auto [frequency, level] = tone_of(captured_by([&](auto&&... args) {
            return q::media::pick_loopback_device(host, args...);
        }));
        pulse->unload(tone);
        EXPECT_NEAR(frequency, c.frequency, 10.0);
        EXPECT_NEAR(level, 0.5 / std::sqrt(2.0), 0.05);  // module-sine plays at half scale
    }
}

// Where the layer has no monitor the capture takes the named input: a 1 kHz tone played into
// the cable sink comes out as packets of a 1 kHz tone at 24 kHz.
TEST_F(Loopback, TheNamedInputSendsWhatPlaysIntoItsSink) {
    q::media::QtAudioHost host;
    load_inputs();
    ASSERT_TRUE(pump_until([&] {
        const auto names = inputs_of(host);
        return std::find(names.begin(), names.end(), cable) != names.end();
    }));
    loaded_.push_back(pulse->load("module-sine sink=cable frequency=1000"));
    const auto [frequency, level] = tone_of(captured_by([&](auto&&... args) {
        return q::media::start_system_audio(q::media::find_loopback_device(host), args...);
    }));
    EXPECT_NEAR(frequency, 1000.0, 10.0);
    EXPECT_GT(level, 0.05);
}

}  // namespace
