// The call microphone and speaker below the real device layer: lookups, lists, the opening texts,
// the processors' adjusted configuration, and the stop channel. The devices are scripted
// (tests/media/scripted_audio.hpp); the real layer runs in tests/media/devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <thread>

#include "media/audio_devices.hpp"
#include "scripted_audio.hpp"

namespace q = quorvane;
using q::platform::SampleFormat;
using q::testing::AudioScript;
using q::testing::ScriptedHost;
using q::testing::ScriptedInput;
using q::testing::ScriptedOutput;
using namespace std::chrono_literals;

namespace {

// A processor for tests that look only at how the opening ends; it accepts whatever configuration
// it is made for and discards the samples.
q::media::MicProcessorFactory ignore_blocks() {
    return [](std::uint16_t, std::uint32_t) { return [](std::span<const float>) {}; };
}

// The counterpart for the speaker. It must write the whole span, since the span it is handed is
// what gets played.
q::media::SpeakerOutputFactory silence() {
    return [](std::uint16_t, std::uint32_t) { return [](std::span<float> frames) { std::ranges::fill(frames, 0.0f); }; };
}

// Polls for something another thread will do, for about two seconds at most (200 sleeps of 10 ms).
// The predicate runs again after it first held, so it must be repeatable and must not consume what
// it checks.
template <class Pred>
bool eventually(Pred pred) {
    // The condition is tested before the first sleep, so a predicate that already holds costs no
    // wait.
    for (int i = 0; i < 200 && !pred(); ++i) std::this_thread::sleep_for(10ms);
    return pred();
}

// Lists are plain names, so two devices of the same name both stay and the caller sees them twice.
TEST(AudioDevices, ListsKeepTheLayersOrderAndSkipUnreadableNames) {
    ScriptedHost host;
    // The scripted device with an empty name plays the one whose name cannot be read; it sits in
    // the middle to show that the devices after it are still listed.
    host.inputs = {std::make_shared<ScriptedInput>("USB Mic", AudioScript{}),
                   std::make_shared<ScriptedInput>("", AudioScript{}),
                   std::make_shared<ScriptedInput>("Built-in Mic", AudioScript{}),
                   std::make_shared<ScriptedInput>("USB Mic", AudioScript{})};
    host.outputs = {std::make_shared<ScriptedOutput>("Speakers", AudioScript{}),
                    std::make_shared<ScriptedOutput>("Headphones", AudioScript{})};
    EXPECT_EQ(q::media::list_input_devices(&host), (std::vector<std::string>{"USB Mic", "Built-in Mic", "USB Mic"}));
    EXPECT_EQ(q::media::list_output_devices(&host), (std::vector<std::string>{"Speakers", "Headphones"}));
    // The devices are still in the host here; a failed enumeration gives an empty list and no
    // error, the same answer as for a null host.
    host.cannot_list = true;
    EXPECT_TRUE(q::media::list_input_devices(&host).empty());
    EXPECT_TRUE(q::media::list_output_devices(&host).empty());
    EXPECT_TRUE(q::media::list_input_devices(nullptr).empty());
    EXPECT_TRUE(q::media::list_output_devices(nullptr).empty());
}

TEST(AudioDevices, TheNamedOutputIsTakenElseTheDefault) {
    ScriptedHost host;
    auto named = std::make_shared<ScriptedOutput>("Headphones", AudioScript{});
    host.outputs = {std::make_shared<ScriptedOutput>("Speakers", AudioScript{}), named};
    host.default_output = std::make_shared<ScriptedOutput>("Default", AudioScript{});
    // Compares pointers, so it must be the very device from the list and not another one of that
    // name.
    EXPECT_EQ(q::media::find_output_device(host, std::string("Headphones")), named);
    // The match is case-sensitive: a lower-case spelling finds nothing and falls back to the
    // default without an error.
    EXPECT_EQ(q::media::find_output_device(host, std::string("headphones"))->name(), "Default");
    EXPECT_EQ(q::media::find_output_device(host, std::nullopt)->name(), "Default");
    // The named device still exists, but without a list it cannot be found, so a failed
    // enumeration also ends at the default.
    host.cannot_list = true;
    EXPECT_EQ(q::media::find_output_device(host, std::string("Headphones"))->name(), "Default");
}

// One way for an opening to fail. The script goes to a microphone and a speaker alike, so a row
// holds what both directions must report.
struct FailCase {
    const char* name;
    AudioScript script;
    // Leaves the host without default devices, which is the one failure a script cannot express.
    bool no_device = false;
    q::api::DeviceFailure::Kind kind;
    // The words expected with the kind; it stays empty where the failure carries none.
    std::string detail{};
};

// Each failure comes back as its kind with the sound server's words; the state says it.
TEST(AudioDevices, FailuresComeBackAsTheirKinds) {
    using K = q::api::DeviceFailure::Kind;
    using D = q::api::DeviceFailure::Device;
    // A configuration that passes the format check, so the rows using it get as far as building or
    // starting the stream.
    const q::platform::StreamConfig i16{1, 48000, SampleFormat::I16};
    // The three texts in a script are the errors for reading the configuration, building the
    // stream and starting it, in that order. The words of the first are not passed on: the device
    // says "gone", yet the expected detail is empty. For a format failure the detail is the
    // format's name.
    const std::vector<FailCase> cases{
        {"no device", {}, true, K::NotFound},
        {"no configuration", {i16, {}, "gone", "", "", nullptr}, false, K::NoConfig},
        {"a U8 device", {{2, 44100, SampleFormat::U8}, {}, "", "", "", nullptr}, false, K::Format, "U8"},
        {"an I64 device", {{2, 44100, SampleFormat::I64}, {}, "", "", "", nullptr}, false, K::Format, "I64"},
        {"no stream", {i16, {}, "", "device busy", "", nullptr}, false, K::CannotOpen, "device busy"},
        {"no start", {i16, {}, "", "", "suspended", nullptr}, false, K::CannotStart, "suspended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host;
        if (!c.no_device) {
            host.default_input = std::make_shared<ScriptedInput>("Mic", c.script);
            host.default_output = std::make_shared<ScriptedOutput>("Speakers", c.script);
        }
        // The sender is bound to a name although it is never used: it has to live through the
        // opening, because losing the last sender counts as a stop.
        auto [mic_stop, mic_rx] = q::media::make_stop_channel();
        const auto mic = q::media::open_microphone(&host, std::nullopt, ignore_blocks(), mic_rx);
        ASSERT_FALSE(mic.has_value());
        EXPECT_EQ(mic.error(), (q::api::DeviceFailure{D::Microphone, c.kind, c.detail}));
        auto [speaker_stop, speaker_rx] = q::media::make_stop_channel();
        const auto speaker = q::media::open_speaker(&host, std::nullopt, silence(), speaker_rx);
        ASSERT_FALSE(speaker.has_value());
        EXPECT_EQ(speaker.error(), (q::api::DeviceFailure{D::Speaker, c.kind, c.detail}));
    }
    // A null host reports the same kind as a host without a device, so callers need no case of
    // their own for it.
    auto [stop, rx] = q::media::make_stop_channel();
    EXPECT_EQ(q::media::open_microphone(nullptr, std::nullopt, ignore_blocks(), rx).error(),
              (q::api::DeviceFailure{D::Microphone, K::NotFound}));
    EXPECT_EQ(q::media::open_speaker(nullptr, std::nullopt, silence(), rx).error(),
              (q::api::DeviceFailure{D::Speaker, K::NotFound}));
}

// What a call lacks before it starts, by the devices there are (a choice that is gone falls back
// to the default, as the streams do).
TEST(AudioDevices, ACallNamesTheDevicesItLacks) {
    using M = q::api::MissingDevices;
    struct Case {
        const char* name;
        bool microphone, speaker;
        // Empty when the call has what it needs.
        std::optional<M> missing;
    };
    const std::vector<Case> cases{
        {"both", true, true, std::nullopt},
        {"a microphone alone", true, false, M::Speaker},
        {"a speaker alone", false, true, M::Microphone},
        {"neither", false, false, M::Both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedHost host;
        if (c.microphone) host.default_input = std::make_shared<ScriptedInput>("Mic", AudioScript{});
        if (c.speaker) host.default_output = std::make_shared<ScriptedOutput>("Speakers", AudioScript{});
        // No list holds "Gone", so the answer depends on the defaults alone; a stale choice by
        // itself must not be reported as a missing device.
        EXPECT_EQ(q::media::missing_call_devices(&host, std::string("Gone"), &host, std::string("Gone")), c.missing);
    }
    EXPECT_EQ(q::media::missing_call_devices(nullptr, std::nullopt, nullptr, std::nullopt), cases.back().missing);
}

// A device whose stream never gets built: the opener gives up. Each direction once with an
// injected short wait and once with the shipped 5 s, the two directions side by side.
TEST(AudioDevices, AStalledStreamIsGivenUpOn) {
    // Pins the constant, as the shipped round below measures against it; a changed wait has to be
    // changed here too.
    EXPECT_EQ(q::media::stream_report_wait, 5s);
    for (const bool shipped : {false, true}) {
        SCOPED_TRACE(shipped ? "shipped wait" : "injected wait");
        const auto wait = shipped ? std::chrono::milliseconds(q::media::stream_report_wait) : 100ms;
        // The scripts of both directions share this latch, and it keeps their streams from being
        // built until it is counted down. The openers therefore have nothing to report until their
        // wait runs out.
        auto hold = std::make_shared<std::latch>(1);
        AudioScript script{{1, 48000, SampleFormat::F32}, {}, "", "", "", hold};
        ScriptedHost host;
        host.default_input = std::make_shared<ScriptedInput>("Mic", script);
        host.default_output = std::make_shared<ScriptedOutput>("Speakers", script);
        // The pair is kept whole so that its sender lives to the end of the round; when it goes,
        // the threads left behind see their stop.
        auto channel = q::media::make_stop_channel();
        const auto& rx = channel.second;
        const auto started = std::chrono::steady_clock::now();
        // The async policy forces a thread for each opener, so the waits overlap and the shipped
        // round takes about 5 s instead of 10. The shipped branch leaves the wait out to exercise
        // the default argument.
        auto mic = std::async(std::launch::async, [&] {
            return shipped ? q::media::open_microphone(&host, std::nullopt, ignore_blocks(), rx)
                           : q::media::open_microphone(&host, std::nullopt, ignore_blocks(), rx, nullptr, wait);
        });
        auto speaker = std::async(std::launch::async, [&] {
            return shipped ? q::media::open_speaker(&host, std::nullopt, silence(), rx)
                           : q::media::open_speaker(&host, std::nullopt, silence(), rx, nullptr, wait);
        });
        using Late = q::api::DeviceFailure;
        EXPECT_EQ(mic.get().error(), (Late{Late::Device::Microphone, Late::Kind::Late}));
        EXPECT_EQ(speaker.get().error(), (Late{Late::Device::Speaker, Late::Kind::Late}));
        // A lower bound only: it shows that no opener gave up early, and leaves a slow machine
        // free to take longer.
        EXPECT_GE(std::chrono::steady_clock::now() - started, wait);
        hold->count_down();  // the late threads report to nobody and end with the stop below
    }
}

// The processor is made for the adjusted configuration (at least one channel, at least 8000 Hz)
// and gets every block as f32; the level shows the latest block's peak; a sent stop ends the
// thread, which drops the stream and with it the processor.
TEST(AudioDevices, TheMicrophoneFeedsItsProcessorUntilStopped) {
    ScriptedHost host;
    // Zero channels and 4000 Hz lie below both minimums, so the factory must be told 1 and 8000.
    // The two blocks differ in length and in peak, which the checks on samples and level rely on.
    host.default_input = std::make_shared<ScriptedInput>(
        "Mic", AudioScript{{0, 4000, SampleFormat::I16},
                           {q::testing::bytes_of<std::int16_t>({32767, -16384}), q::testing::bytes_of<std::int16_t>({3277})}, "", "", "", nullptr});
    // Filled by the processor and read by the test, hence the mutex. Its lifetime also tells
    // whether the processor still exists.
    struct Seen {
        std::mutex mutex;
        std::uint16_t channels = 0;
        std::uint32_t rate = 0;
        std::vector<float> samples;
    };
    auto seen = std::make_shared<Seen>();
    // Watches without owning: it expires once the last lambda holding the shared pointer is
    // destroyed.
    std::weak_ptr<Seen> alive = seen;
    auto level = std::make_shared<q::media::StreamLevel>();
    auto [stop, rx] = q::media::make_stop_channel();
    const auto opened = q::media::open_microphone(
        &host, std::nullopt,
        [seen](std::uint16_t channels, std::uint32_t rate) {
            {
                std::lock_guard lock(seen->mutex);
                seen->channels = channels;
                seen->rate = rate;
            }
            return [seen](std::span<const float> block) {
                std::lock_guard lock(seen->mutex);
                seen->samples.insert(seen->samples.end(), block.begin(), block.end());
            };
        },
        rx, level);
    // The samples are read straight after this, so the scripted device must have delivered its
    // blocks before the opening reports success.
    ASSERT_TRUE(opened.has_value()) << opened.error().detail;
    {
        std::lock_guard lock(seen->mutex);
        EXPECT_EQ(seen->channels, 1);
        EXPECT_EQ(seen->rate, 8000u);
        // The divisor is 32767, so 32767 becomes exactly 1.0 and -16384 comes out slightly beyond
        // -0.5.
        EXPECT_EQ(seen->samples, (std::vector<float>{1.0f, -16384.0f / 32767.0f, 3277.0f / 32767.0f}));
    }
    // About 0.1, from the second block; a level that kept the highest peak so far would still show
    // the 1.0 of the first.
    EXPECT_FLOAT_EQ(level->peak.load(), 3277.0f / 32767.0f);
    // Gives up the test's own reference. Without this the weak pointer could never expire,
    // whatever the stream does.
    seen.reset();
    // Time for a stream that would end by itself to do so, otherwise the check after the stop
    // would prove nothing.
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(alive.expired()) << "the stream ended before its stop";
    stop.send();
    EXPECT_TRUE(eventually([&] { return alive.expired(); }));
}

// Each device frame takes one value of the sample source, in every channel; dropping the last
// stop sender ends the thread and drops the stream.
TEST(AudioDevices, TheSpeakerFillsEachFrameUntilEverySenderIsGone) {
    ScriptedHost host;
    auto device = std::make_shared<ScriptedOutput>(
        "Speakers", AudioScript{{2, 48000, SampleFormat::F32},
                                {std::vector<std::byte>(4 * sizeof(float)), std::vector<std::byte>(2 * sizeof(float))},
                                "", "", "", nullptr});
    // The wanted device is in the list and the default is a different one, so a lookup that
    // ignored the name would leave this device's blocks empty.
    host.outputs = {device};
    host.default_output = std::make_shared<ScriptedOutput>("Default", AudioScript{});
    std::uint16_t made_channels = 0;
    std::uint32_t made_rate = 0;
    auto level = std::make_shared<q::media::StreamLevel>();
    // An optional, so that the test can destroy its sender and receiver at a chosen moment while
    // the copied sender lives on.
    auto stop = std::make_optional(q::media::make_stop_channel());
    auto copy = stop->first;
    const auto opened = q::media::open_speaker(
        &host, std::string("Speakers"),
        [&](std::uint16_t channels, std::uint32_t rate) {
            // Writes to locals of the test, which works because the factory has run by the time
            // the opening returns.
            made_channels = channels;
            made_rate = rate;
            return [n = 0.0f](std::span<float> frames) mutable {
                // Counts up by 0.25 per value asked for, and the state carries over between
                // blocks, so a skipped or doubled request would show in the output.
                for (float& v : frames) v = n += 0.25f;
            };
        },
        stop->second, level);
    ASSERT_TRUE(opened.has_value()) << opened.error().detail;
    EXPECT_EQ(made_channels, 2);
    EXPECT_EQ(made_rate, 48000u);
    std::vector<float> written;
    {
        std::lock_guard lock(device->played->mutex);
        for (const auto& b : device->played->blocks) {
            // Played blocks are raw bytes in the device's format, F32 here, so they are copied
            // into floats before comparing.
            std::vector<float> v(b.size() / sizeof(float));
            std::memcpy(v.data(), b.data(), b.size());
            written.insert(written.end(), v.begin(), v.end());
        }
    }
    // Blocks of four and two floats are two frames and one frame in stereo. The source is
    // therefore asked for three values, each written to both channels; a source filling
    // interleaved samples would have counted up to 1.5.
    EXPECT_EQ(written, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f, 0.75f, 0.75f}));
    EXPECT_FLOAT_EQ(level->peak.load(), 0.75f);
    stop.reset();
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(device->played->dropped) << "a sender is still alive";
    // Assigning over the copy destroys it; the new sender belongs to an unrelated channel and
    // cannot keep the speaker running.
    copy = q::media::make_stop_channel().first;  // the last sender of the speaker's channel goes
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(device->played->mutex);
        return device->played->dropped;
    }));
}

}  // namespace
