// Voice notes below the reducer: the WAV file, the data callback's conversions, and opening the
// microphone. This machine has no microphone, so the cases that need one run on a scripted input
// device (the `NoteInput` below) whose stream hands the capture thread the blocks a case
// gives: those cases inject their recording.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <thread>

#include "media/voice_note.hpp"

namespace q = quorvane;
using q::platform::SampleFormat;

namespace {

std::vector<std::uint8_t> hex(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

template <class T>
std::vector<std::byte> note_bytes(std::initializer_list<T> values) {
    std::vector<std::byte> out(values.size() * sizeof(T));
    std::memcpy(out.data(), std::data(values), out.size());
    return out;
}

// The header written out by hand for each case, byte by byte, not by the code under test.
struct WavCase {
    const char* name;
    std::vector<std::int16_t> samples;
    std::uint32_t rate;
    const char* header;
    const char* data;
};

TEST(VoiceNoteWav, HeaderAndSamplesAreLaidOutLittleEndian) {
    const std::vector<WavCase> cases{
        {"one sample at 8000 Hz", {0x1234}, 8000,
         "52494646 26000000 57415645 666d7420 10000000 0100 0100 401f0000 803e0000 0200 1000 64617461 02000000",
         "3412"},
        {"extremes at 48000 Hz", {-1, 32767, -32768, 0}, 48000,
         "52494646 2c000000 57415645 666d7420 10000000 0100 0100 80bb0000 00770100 0200 1000 64617461 08000000",
         "ffff ff7f 0080 0000"},
        {"no samples at 44100 Hz", {}, 44100,
         "52494646 24000000 57415645 666d7420 10000000 0100 0100 44ac0000 88580100 0200 1000 64617461 00000000", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto wav = q::media::voice_note_wav(c.samples, c.rate);
        auto expected = hex(c.header);
        ASSERT_EQ(expected.size(), 44u);
        const auto data = hex(c.data);
        expected.insert(expected.end(), data.begin(), data.end());
        EXPECT_EQ(wav, expected);
    }
}

// One block through the data callback into an empty buffer with room for `limit` samples.
struct BlockCase {
    const char* name;
    SampleFormat format;
    std::uint16_t channels;
    std::vector<std::byte> block;
    std::vector<std::int16_t> stored;
    std::size_t limit = 1000;
};

TEST(VoiceNoteCallback, ConvertsMixesDownAndClamps) {
    const std::vector<BlockCase> cases{
        {"mono I16 half scale truncates toward zero", SampleFormat::I16, 1, note_bytes<std::int16_t>({16384}), {16383}},
        {"stereo I16 opposite samples cancel", SampleFormat::I16, 2, note_bytes<std::int16_t>({16384, -16384}), {0}},
        {"a partial last frame is divided by the full count", SampleFormat::I16, 2,
         note_bytes<std::int16_t>({16384, 16384, 16384}), {16383, 8191}},
        {"U16 is offset by 32768", SampleFormat::U16, 1, note_bytes<std::uint16_t>({49152, 32768, 0}),
         {16383, 0, -32767}},
        {"I32 full scale", SampleFormat::I32, 1, note_bytes<std::int32_t>({1 << 30, -(1 << 30)}), {16383, -16383}},
        {"F32 is clamped to one", SampleFormat::F32, 1, note_bytes<float>({1.5f, -2.0f, -0.25f}), {32767, -32767, -8191}},
        {"F64 is narrowed", SampleFormat::F64, 1, note_bytes<double>({0.25, -1.0}), {8191, -32767}},
        {"three channels average", SampleFormat::F32, 3, note_bytes<float>({0.3f, 0.3f, 0.3f}), {9830}},
        {"the limit keeps the first samples", SampleFormat::I16, 1, note_bytes<std::int16_t>({16384, 8192, 4096}),
         {16383, 8191}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        q::platform::VoiceNoteBuffer buffer;
        buffer.limit = c.limit;
        q::media::append_voice_note_block(buffer, c.format, c.channels, c.block);
        EXPECT_EQ(buffer.samples, c.stored);
    }
}

TEST(VoiceNoteCallback, AFullBufferDropsFurtherBlocks) {
    // 45 seconds at 48 000 Hz.
    q::platform::VoiceNoteBuffer buffer;
    buffer.limit = 48000u * 45u;
    const std::vector<std::int16_t> second(48000, 100);
    std::vector<std::byte> block(second.size() * 2);
    std::memcpy(block.data(), second.data(), block.size());
    for (int i = 0; i < 46; ++i) q::media::append_voice_note_block(buffer, SampleFormat::I16, 1, block);
    EXPECT_EQ(buffer.samples.size(), 2'160'000u);
}

// A scripted input device: its stream hands the capture thread the case's blocks when started.
struct Script {
    q::platform::StreamConfig config;
    std::vector<std::vector<std::byte>> blocks;
    std::string config_error, build_error, play_error;
    std::shared_ptr<std::latch> hold;  // the stream's build waits for it: a stalled device
};

class ScriptedStream : public q::platform::AudioStream {
public:
    ScriptedStream(const Script& s, q::platform::InputCallback data) : script_(s), data_(std::move(data)) {}
    std::expected<void, std::string> play() override {
        if (!script_.play_error.empty()) return std::unexpected(script_.play_error);
        for (const auto& b : script_.blocks) data_(b);
        return {};
    }

private:
    const Script script_;
    q::platform::InputCallback data_;
};

class NoteInput : public q::platform::AudioInputDevice {
public:
    NoteInput(std::string name, Script s) : name_(std::move(name)), script_(std::move(s)) {}
    std::optional<std::string> name() const override { return name_; }
    std::expected<q::platform::StreamConfig, std::string> default_input_config() const override {
        if (!script_.config_error.empty()) return std::unexpected(script_.config_error);
        return script_.config;
    }
    std::expected<std::unique_ptr<q::platform::AudioStream>, std::string> build_input_stream(
        const q::platform::StreamConfig&, q::platform::InputCallback data, q::platform::StreamErrorCallback) override {
        if (script_.hold) script_.hold->wait();
        if (!script_.build_error.empty()) return std::unexpected(script_.build_error);
        return std::make_unique<ScriptedStream>(script_, std::move(data));
    }

private:
    std::string name_;
    Script script_;
};

class NoteHost : public q::platform::AudioHost {
public:
    std::vector<q::platform::AudioInputHandle> inputs;
    q::platform::AudioInputHandle fallback;
    std::expected<std::vector<q::platform::AudioInputHandle>, std::string> input_devices() const override {
        return inputs;
    }
    q::platform::AudioInputHandle default_input_device() const override { return fallback; }
};

NoteHost host_with(Script script) {
    NoteHost host;
    host.fallback = std::make_shared<NoteInput>("Default", std::move(script));
    return host;
}

// What did not open, by kind and with the sound server's words, as the call's microphone says it.
TEST(StartMicrophone, FailuresComeBackAsWhatDidNotOpen) {
    const q::platform::StreamConfig i16{1, 48000, SampleFormat::I16};
    using F = q::api::DeviceFailure;
    const auto mic = [](F::Kind kind, std::string detail = {}) { return F{F::Device::Microphone, kind, std::move(detail)}; };
    struct Case {
        const char* name;
        Script script;
        F failure;
    };
    const std::vector<Case> cases{
        {"a U8 device", {{2, 44100, SampleFormat::U8}, {}, "", "", "", nullptr}, mic(F::Kind::Format, "U8")},
        {"no configuration", {i16, {}, "no format", "", "", nullptr}, mic(F::Kind::NoConfig, "no format")},
        {"no stream", {i16, {}, "", "device busy", "", nullptr}, mic(F::Kind::CannotOpen, "device busy")},
        {"no start", {i16, {}, "", "", "suspended", nullptr}, mic(F::Kind::CannotStart, "suspended")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto host = host_with(c.script);
        auto recorder = q::media::start_microphone(&host, std::nullopt);
        ASSERT_FALSE(recorder.has_value());
        EXPECT_EQ(recorder.error(), c.failure);
    }
    NoteHost empty;
    auto none = q::media::start_microphone(&empty, std::string("USB Mic"));
    ASSERT_FALSE(none.has_value());
    EXPECT_EQ(none.error(), mic(F::Kind::NotFound));
}

TEST(StartMicrophone, TheNamedDeviceIsTakenElseTheDefault) {
    NoteHost host;
    auto named = std::make_shared<NoteInput>("USB Mic", Script{{1, 16000, SampleFormat::I16}, {}, "", "", "", nullptr});
    host.inputs = {std::make_shared<NoteInput>("Other", Script{}), named};
    host.fallback = std::make_shared<NoteInput>("Default", Script{{1, 22050, SampleFormat::I16}, {}, "", "", "", nullptr});
    EXPECT_EQ(q::media::find_input_device(host, std::string("USB Mic")), named);
    EXPECT_EQ(q::media::find_input_device(host, std::string("Gone Mic"))->name(), "Default");
    EXPECT_EQ(q::media::find_input_device(host, std::nullopt)->name(), "Default");
}

// A device slower than 8000 Hz is interpolated up to 8000 Hz, the rate the file says: taken as
// it comes, its samples would play twice as fast and an octave high.
TEST(StartMicrophone, ARecordingAtALowRateIsRaisedToEightThousand) {
    // Injected recording: a stereo I16 device at 4000 Hz delivering three frames.
    const auto host = host_with(
        {{2, 4000, SampleFormat::I16}, {note_bytes<std::int16_t>({16384, 16384, 100, -100, -16384, -16384})}, "", "", "", nullptr});
    auto recorder = q::media::start_microphone(&host, std::nullopt);
    ASSERT_TRUE(recorder.has_value()) << recorder.error().detail;
    EXPECT_EQ(recorder->rate(), 8000u);
    EXPECT_EQ(recorder->buffer()->limit, 360'000u);
    const auto wav = q::media::finish_voice_note(std::move(*recorder));
    ASSERT_TRUE(wav.has_value());
    EXPECT_EQ(std::vector<std::uint8_t>(wav->begin() + 24, wav->begin() + 28), hex("401f0000"));
    // 0.5, 0 and -0.5 at 4000 Hz: each followed by the midpoint to the next at 8000 Hz.
    EXPECT_EQ(std::vector<std::uint8_t>(wav->begin() + 44, wav->end()), hex("ff3f ff1f 0000 01e0 01c0"));
}

TEST(StartMicrophone, ARecordingWithoutSamplesGivesNoFile) {
    const auto host = host_with({{1, 48000, SampleFormat::F32}, {}, "", "", "", nullptr});
    auto recorder = q::media::start_microphone(&host, std::nullopt);
    ASSERT_TRUE(recorder.has_value()) << recorder.error().detail;
    EXPECT_FALSE(q::media::finish_voice_note(std::move(*recorder)).has_value());
}

// A device that never answers: the opener gives up, sets the stop flag, and the thread that
// answers late ends by itself. One case injects a short wait, the other runs the shipped 5 s.
TEST(StartMicrophone, AStalledDeviceIsGivenUpOn) {
    for (const auto wait : {std::chrono::milliseconds(100), std::chrono::milliseconds(q::media::microphone_report_wait)}) {
        auto hold = std::make_shared<std::latch>(1);
        const auto host = host_with({{1, 48000, SampleFormat::I16}, {note_bytes<std::int16_t>({1})}, "", "", "", hold});
        auto recorder = wait == q::media::microphone_report_wait
                            ? q::media::start_microphone(&host, std::nullopt)
                            : q::media::start_microphone(&host, std::nullopt, wait);
        ASSERT_FALSE(recorder.has_value());
        EXPECT_EQ(recorder.error().kind, q::api::DeviceFailure::Kind::Late);
        hold->count_down();
    }
}

}  // namespace
