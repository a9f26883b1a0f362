#include "media/devices/pulse_stream.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>


namespace quorvane::media {

namespace {

std::optional<pa_sample_format_t> pulse_format(platform::SampleFormat f) {
    switch (f) {
        case platform::SampleFormat::U8: return PA_SAMPLE_U8;
        case platform::SampleFormat::I16: return PA_SAMPLE_S16LE;
        case platform::SampleFormat::I32: return PA_SAMPLE_S32LE;
        case platform::SampleFormat::F32: return PA_SAMPLE_FLOAT32LE;
        default: return std::nullopt;
    }
}

std::string server_error(pa_context* context) { return pa_strerror(pa_context_errno(context)); }

class PulseStream : public platform::AudioStream {
public:
    PulseStream(platform::InputCallback in, platform::OutputCallback out, platform::StreamErrorCallback error)
        : in_(std::move(in)), out_(std::move(out)), error_(std::move(error)) {}

    ~PulseStream() override {
        if (!loop_) return;
        pa_threaded_mainloop_lock(loop_);
        if (stream_) {
            pa_stream_set_state_callback(stream_, nullptr, nullptr);
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        if (context_) {
            pa_context_set_state_callback(context_, nullptr, nullptr);
            pa_context_disconnect(context_);
            pa_context_unref(context_);
        }
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

    // Connects to the server and the device; the stream runs from then on. Started corked, its
    // uncork would be an operation of ours, and libpulse hands freed operations on to later
    // callers: LeakSanitizer then names our uncork for the operations that Qt Multimedia and
    // GStreamer's pulse elements never release.
    std::expected<void, std::string> open(const std::string& device, const platform::StreamConfig& config) {
        const auto format = pulse_format(config.format);
        if (!format) return std::unexpected(std::string("the sound server takes no ") +
                                            std::string(platform::sample_format_name(config.format)) + " streams");
        const pa_sample_spec layout{*format, config.sample_rate, std::uint8_t(std::max<std::uint16_t>(config.channels, 1))};
        if (!pa_sample_spec_valid(&layout)) return std::unexpected(std::string("the sound server refuses this format"));
        frame_bytes_ = pa_frame_size(&layout);
        period_bytes_ = std::max<std::size_t>(config.period_frames, 1) * frame_bytes_;
        const std::size_t buffer_bytes = std::max<std::size_t>(config.buffer_frames, config.period_frames) * frame_bytes_;

        loop_ = pa_threaded_mainloop_new();
        if (!loop_) return std::unexpected(std::string("no sound server loop"));
        context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Quorvane");
        if (!context_) return std::unexpected(std::string("no sound server context"));
        pa_context_set_state_callback(context_, &PulseStream::on_context_state, this);
        if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return std::unexpected("the sound server cannot be reached: " + server_error(context_));
        if (pa_threaded_mainloop_start(loop_) < 0) return std::unexpected(std::string("no sound server thread"));

        pa_threaded_mainloop_lock(loop_);
        auto opened = connect_stream(device, layout, buffer_bytes);
        pa_threaded_mainloop_unlock(loop_);
        return opened;
    }

    std::expected<void, std::string> play() override {
        pa_threaded_mainloop_lock(loop_);
        const bool ready = pa_stream_get_state(stream_) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(loop_);
        if (!ready) return std::unexpected("the sound server did not start the stream: " + server_error(context_));
        return {};
    }

private:
    // With the loop locked.
    std::expected<void, std::string> connect_stream(const std::string& device, const pa_sample_spec& layout,
                                                    std::size_t buffer_bytes) {
        for (;;) {
            const pa_context_state_t s = pa_context_get_state(context_);
            if (s == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(s)) return std::unexpected("the sound server cannot be reached: " + server_error(context_));
            pa_threaded_mainloop_wait(loop_);
        }
        pa_channel_map map;
        pa_channel_map_init_extend(&map, layout.channels, PA_CHANNEL_MAP_DEFAULT);
        stream_ = pa_stream_new(context_, in_ ? "Quorvane call microphone" : "Quorvane call speaker", &layout, &map);
        if (!stream_) return std::unexpected("the sound server refused the stream: " + server_error(context_));
        pa_stream_set_state_callback(stream_, &PulseStream::on_stream_state, this);
        const char* name = device.empty() ? nullptr : device.c_str();
        const auto flags = PA_STREAM_ADJUST_LATENCY;
        const std::uint32_t server_default = std::uint32_t(-1);
        int connected = 0;
        if (in_) {
            // Fragments of one period; the server keeps no more than the buffer for us.
            const pa_buffer_attr attr{std::uint32_t(buffer_bytes), server_default, server_default, server_default,
                                      std::uint32_t(period_bytes_)};
            pa_stream_set_read_callback(stream_, &PulseStream::on_readable, this);
            connected = pa_stream_connect_record(stream_, name, &attr, flags);
        } else {
            // The buffer is the whole latency; the server asks for a period at a time.
            const pa_buffer_attr attr{server_default, std::uint32_t(buffer_bytes), server_default,
                                      std::uint32_t(period_bytes_), server_default};
            pa_stream_set_write_callback(stream_, &PulseStream::on_writable, this);
            connected = pa_stream_connect_playback(stream_, name, &attr, flags, nullptr, nullptr);
        }
        if (connected < 0) return std::unexpected("the sound server refused the stream: " + server_error(context_));
        for (;;) {
            const pa_stream_state_t s = pa_stream_get_state(stream_);
            if (s == PA_STREAM_READY) return {};
            if (!PA_STREAM_IS_GOOD(s)) return std::unexpected("the sound server refused the stream: " + server_error(context_));
            pa_threaded_mainloop_wait(loop_);
        }
    }

    static void on_context_state(pa_context* c, void* self) {
        auto* s = static_cast<PulseStream*>(self);
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_FAILED && s->running_) s->error_("the sound server went away: " + server_error(c));
        pa_threaded_mainloop_signal(s->loop_, 0);
    }

    static void on_stream_state(pa_stream* stream, void* self) {
        auto* s = static_cast<PulseStream*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) s->running_ = true;
        if (state == PA_STREAM_FAILED && s->running_) s->error_("the sound server ended the stream: " + server_error(s->context_));
        pa_threaded_mainloop_signal(s->loop_, 0);
    }

    static void on_readable(pa_stream* stream, std::size_t, void* self) {
        auto* s = static_cast<PulseStream*>(self);
        for (;;) {
            const void* data = nullptr;
            std::size_t n = 0;
            if (pa_stream_peek(stream, &data, &n) < 0 || n == 0) return;
            if (data) {
                s->in_(std::span(static_cast<const std::byte*>(data), n));
            } else {
                // A hole the server could not fill: silence of its length keeps the timing.
                s->scratch_.assign(n, std::byte{0});
                s->in_(s->scratch_);
            }
            pa_stream_drop(stream);
        }
    }

    static void on_writable(pa_stream* stream, std::size_t n, void* self) {
        auto* s = static_cast<PulseStream*>(self);
        // A period at a time, so the speaker's reads stay one period whatever the server asks.
        n -= n % s->frame_bytes_;
        while (n > 0) {
            std::size_t chunk = std::min(n, s->period_bytes_);
            void* data = nullptr;
            if (pa_stream_begin_write(stream, &data, &chunk) < 0 || !data || chunk == 0) return;
            chunk -= chunk % s->frame_bytes_;
            s->out_(std::span(static_cast<std::byte*>(data), chunk));
            if (pa_stream_write(stream, data, chunk, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
            n -= std::min(n, chunk);
        }
    }

    platform::InputCallback in_;
    platform::OutputCallback out_;
    platform::StreamErrorCallback error_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    std::size_t frame_bytes_ = 1, period_bytes_ = 1;
    bool running_ = false;
    std::vector<std::byte> scratch_;
};

template <class In, class Out>
std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_stream(const std::string& device,
                                                                               const platform::StreamConfig& config,
                                                                               In in, Out out,
                                                                               platform::StreamErrorCallback error) {
    auto stream = std::make_unique<PulseStream>(std::move(in), std::move(out), std::move(error));
    if (auto opened = stream->open(device, config); !opened) return std::unexpected(std::move(opened.error()));
    return stream;
}

}  // namespace

std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_pulse_input_stream(
    const std::string& device, const platform::StreamConfig& config, platform::InputCallback data,
    platform::StreamErrorCallback error) {
    return make_stream(device, config, std::move(data), platform::OutputCallback{}, std::move(error));
}

std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_pulse_output_stream(
    const std::string& device, const platform::StreamConfig& config, platform::OutputCallback data,
    platform::StreamErrorCallback error) {
    return make_stream(device, config, platform::InputCallback{}, std::move(data), std::move(error));
}

}  // namespace quorvane::media
