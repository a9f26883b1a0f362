/*
 * Records a voice note from a microphone and packs it as a WAV file. start_microphone picks the
 * device, starts a capture thread and waits a limited time for that thread's single report. From
 * then on each block from the device is decoded to floats, mixed to mono, raised to the lowest
 * recording rate if need be and appended as 16-bit samples to a shared buffer with a fixed limit.
 * finish_voice_note releases the recorder, copies the buffer under its mutex and writes the file.
 */
#include "media/voice_note.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>

#include "media/linear_upsampler.hpp"
#include "util/log.hpp"

namespace quorvane::media {

namespace {

using platform::SampleFormat;

// Has to agree with the cases of block_as_float: a format accepted here but not decoded there
// would record nothing, without an error.
bool opened_format(SampleFormat f) {
    return f == SampleFormat::I16 || f == SampleFormat::I32 || f == SampleFormat::U16 || f == SampleFormat::F32 ||
           f == SampleFormat::F64;
}

// The plain full-scale conversions; the call microphone scales I16 and U16 its own way.
template <class T>
std::vector<float> to_float(std::span<const std::byte> block, float (*convert)(T)) {
    // Bytes at the end that do not fill a sample are dropped: 7 bytes of I16 give 3 samples.
    std::vector<float> out(block.size() / sizeof(T));
    for (std::size_t i = 0; i < out.size(); ++i) {
        T x;
        // Copied rather than read through a cast pointer, since a span of bytes promises no
        // alignment for T.
        std::memcpy(&x, block.data() + i * sizeof(T), sizeof(T));
        out[i] = convert(x);
    }
    return out;
}

// Integers are scaled so that full range becomes -1 to just under 1: I16 -32768 gives -1.0 and
// 16384 gives 0.5. U16 has its silence at 32768, which is subtracted first.
std::vector<float> block_as_float(SampleFormat format, std::span<const std::byte> block) {
    switch (format) {
        case SampleFormat::F32: return to_float<float>(block, [](float x) { return x; });
        case SampleFormat::F64: return to_float<double>(block, [](double x) { return static_cast<float>(x); });
        case SampleFormat::I32:
            return to_float<std::int32_t>(block, [](std::int32_t x) { return static_cast<float>(x) * 0x1p-31f; });
        case SampleFormat::I16:
            return to_float<std::int16_t>(block, [](std::int16_t x) { return static_cast<float>(x) * 0x1p-15f; });
        case SampleFormat::U16:
            return to_float<std::uint16_t>(
                block, [](std::uint16_t x) { return static_cast<float>(static_cast<int>(x) - 32768) * 0x1p-15f; });
        default: return {};
    }
}

// Each frame of `channels` samples becomes their mean; a final partial frame is divided by the
// full count too.
std::vector<float> to_mono(std::vector<float> samples, std::uint16_t channels) {
    // Mono passes through untouched, and so does a count of 0, which would otherwise stop the loop
    // below from advancing.
    if (channels < 2) return samples;
    std::vector<float> mono;
    mono.reserve(samples.size() / channels + 1);
    for (std::size_t i = 0; i < samples.size(); i += channels) {
        float sum = 0.0f;
        // The stereo samples 0.2, 0.4, 0.6 give 0.3 for the full frame and 0.6 / 2 = 0.3 for the
        // one cut short.
        for (std::size_t c = i; c < std::min(samples.size(), i + channels); ++c) sum += samples[c];
        mono.push_back(sum / static_cast<float>(channels));
    }
    return mono;
}

// Values beyond full scale are clipped instead of wrapping round. The scale is 32767 on both
// sides, so -1.0 becomes -32767, and fractions are cut towards zero: 0.5 gives 16383.
std::int16_t to_note_sample(float x) {
    const float scaled = std::clamp(x, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::trunc(std::clamp(scaled, -32768.0f, 32767.0f)));
}

using Fault = api::DeviceFailure::Kind;
using Report = std::expected<void, api::DeviceFailure>;

api::DeviceFailure microphone_failed(Fault kind, std::string detail = {}) {
    return {api::DeviceFailure::Device::Microphone, kind, std::move(detail)};
}

// The body of the capture thread: builds and starts the stream, reports once, then keeps the
// stream until the stop flag is set.
void voice_note_capture_thread(SampleFormat format, std::shared_ptr<platform::VoiceNoteBuffer> buffer,
                               platform::AudioInputHandle device, platform::StreamConfig config,
                               std::uint16_t channels, std::shared_ptr<std::atomic<bool>> stop,
                               std::promise<Report> report) {
    if (!opened_format(format)) {
        report.set_value(std::unexpected(microphone_failed(Fault::Format, std::string(platform::sample_format_name(format)))));
        return;
    }
    // A device slower than the lowest recording rate is interpolated up to it: the file says
    // that rate, and samples taken slower would play fast and high.
    std::shared_ptr<LinearUpsampler> upsampler;
    // The upsampler is shared with the callback and lives as long as it, so interpolation carries
    // on from one block to the next. A rate of 0 gets none.
    if (config.sample_rate > 0 && config.sample_rate < lowest_voice_note_rate)
        upsampler = std::make_shared<LinearUpsampler>(config.sample_rate, lowest_voice_note_rate);
    // The callback holds its own reference to the buffer, which therefore stays valid for as long
    // as the stream can call it.
    auto data = [buffer, format, channels, upsampler](std::span<const std::byte> block) {
        if (!upsampler) {
            append_voice_note_block(*buffer, format, channels, block);
            return;
        }
        std::vector<float> raised;
        // Mixed to mono before the interpolation, which would otherwise blend neighbouring samples
        // of different channels.
        for (const float x : to_mono(block_as_float(format, block), channels))
            upsampler->push(x, [&](float y) { raised.push_back(y); });
        append_voice_note_samples(*buffer, raised);
    };
    auto error = [](std::string e) { log::line("Quorvane voice note: microphone stream error: " + e); };
    auto stream = device->build_input_stream(config, std::move(data), std::move(error));
    if (!stream) {
        report.set_value(std::unexpected(microphone_failed(Fault::CannotOpen, std::move(stream.error()))));
        return;
    }
    if (auto played = (*stream)->play(); !played) {
        report.set_value(std::unexpected(microphone_failed(Fault::CannotStart, std::move(played.error()))));
        return;
    }
    // Sent only once the stream plays, as start_microphone returns a recorder on this report. The
    // thread then looks at the flag every 50 ms, so a stop takes about that long to be seen;
    // leaving the function destroys the stream.
    report.set_value({});
    while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// WAV stores numbers with the low byte first: 0x1234 is written as 34 12.
void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xff));
}

// Byte by byte, not vector::insert of the range (g++ 12 rule 13, docs/toolchain.md).
void put_tag(std::vector<std::uint8_t>& out, const char (&tag)[5]) {
    // The array's fifth element is the closing zero of the literal, which must not reach the file.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

platform::AudioInputHandle find_input_device(const platform::AudioHost& host, const std::optional<std::string>& chosen) {
    // A chosen device that is not found, or a device list that cannot be read, falls through to
    // the default device.
    if (chosen) {
        if (auto devices = host.input_devices()) {
            if (auto d = platform::find_chosen_handle<platform::AudioInputHandle>(*devices, *chosen)) return d;
        }
    }
    return host.default_input_device();
}

std::expected<platform::VoiceNoteRecorder, api::DeviceFailure> start_microphone(
    const platform::AudioHost* host, const std::optional<std::string>& device_name, std::chrono::milliseconds report_wait) {
    auto device = host ? find_input_device(*host, device_name) : nullptr;
    if (!device) return std::unexpected(microphone_failed(Fault::NotFound));
    auto config = device->default_input_config();
    if (!config) return std::unexpected(microphone_failed(Fault::NoConfig, std::move(config.error())));
    if (!opened_format(config->format))
        return std::unexpected(microphone_failed(Fault::Format, std::string(platform::sample_format_name(config->format))));
    // The same choice as in the capture thread: below the lowest rate the samples are raised to
    // it, so buffer size and file header have to use it as well.
    const std::uint32_t rate = std::max(config->sample_rate, lowest_voice_note_rate);
    auto buffer = std::make_shared<platform::VoiceNoteBuffer>();
    // Counted in mono samples, after mixing and raising.
    buffer->limit = static_cast<std::size_t>(rate) * voice_note_seconds;
    auto stop = std::make_shared<std::atomic<bool>>(false);
    std::promise<Report> report;
    auto reported = report.get_future();
    std::thread thread;
    try {
        // The thread gets its own references to buffer, flag and device, so it can outlive this
        // call when it is detached. The channel count is at least 1.
        thread = std::thread(voice_note_capture_thread, config->format, buffer, device, *config,
                             std::max<std::uint16_t>(config->channels, 1), stop, std::move(report));
    } catch (const std::system_error& e) {
        return std::unexpected(microphone_failed(Fault::CannotStart, e.what()));
    }
    // A thread that reports late finds the stop flag set and ends by itself.
    const auto too_late = [&] {
        stop->store(true);
        thread.detach();
        return std::unexpected(microphone_failed(Fault::Late));
    };
    // Ready also covers a promise destroyed without a value; get then throws, which is handled
    // below.
    if (reported.wait_for(report_wait) != std::future_status::ready) return too_late();
    Report outcome;
    try {
        outcome = reported.get();
    } catch (const std::future_error&) {
        return too_late();  // the thread ended without a report
    }
    if (!outcome) {
        thread.join();  // it ends right after reporting its failure
        return std::unexpected(std::move(outcome.error()));
    }
    // The recorder takes over the buffer, the stop flag and the running thread.
    return platform::VoiceNoteRecorder(std::move(buffer), std::move(stop), std::move(thread), rate);
}

void append_voice_note_block(platform::VoiceNoteBuffer& buffer, SampleFormat format, std::uint16_t channels,
                             std::span<const std::byte> block) {
    append_voice_note_samples(buffer, to_mono(block_as_float(format, block), channels));
}

// The device's callback appends while another thread may be copying the samples, hence the lock.
// What exceeds the limit is dropped silently: with a limit of 100 and 95 stored, 5 of 10 new
// samples are kept. The comparison keeps the unsigned subtraction from wrapping.
void append_voice_note_samples(platform::VoiceNoteBuffer& buffer, std::span<const float> mono) {
    std::lock_guard lock(buffer.mutex);
    const std::size_t room = buffer.limit > buffer.samples.size() ? buffer.limit - buffer.samples.size() : 0;
    const std::size_t n = std::min(room, mono.size());
    for (std::size_t i = 0; i < n; ++i) buffer.samples.push_back(to_note_sample(mono[i]));
}

// The header takes 44 bytes, and the first size field leaves out its own 8, hence 36 plus the
// data. Three samples are 6 data bytes: that field says 42 and the file has 50 bytes.
std::vector<std::uint8_t> voice_note_wav(std::span<const std::int16_t> samples, std::uint32_t rate) {
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);
    put_u16(out, 1);  // PCM
    put_u16(out, 1);  // one channel
    put_u32(out, rate);
    put_u32(out, rate * 2);  // bytes per second
    put_u16(out, 2);         // block align
    put_u16(out, 16);        // bits per sample
    put_tag(out, "data");
    put_u32(out, data_bytes);
    // The cast keeps the bit pattern, so -1 is written as ff ff.
    for (const std::int16_t s : samples) put_u16(out, static_cast<std::uint16_t>(s));
    return out;
}

std::optional<std::vector<std::uint8_t>> finish_voice_note(platform::VoiceNoteRecorder recorder) {
    // Buffer and rate are fetched before the release, while the recorder still holds them.
    const auto buffer = recorder.buffer();
    const std::uint32_t rate = recorder.rate();
    recorder.release();
    if (!buffer) return std::nullopt;
    std::vector<std::int16_t> samples;
    {
        std::lock_guard lock(buffer->mutex);
        samples = buffer->samples;
    }
    // A recording without a single sample gives none instead of a file with only a header.
    if (samples.empty()) return std::nullopt;
    return voice_note_wav(samples, rate);
}

}  // namespace quorvane::media
