/*
 * Runs recording and playback streams on libpulse, all on the one loop thread of the connection
 * they share. A stream takes the connection from the share, connects under the loop's lock and
 * sleeps until the server reports it ready or failed; after that the loop thread calls it with
 * sound to take or room to fill. The streams own the connection and the share only watches it, so
 * the last stream to go closes it. Streams must be made and destroyed off the loop thread, where
 * libpulse's lock and stop calls are not allowed.
 */
#include "media/devices/pulse_stream.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>


namespace quorvane::media {

namespace {

// Formats without a counterpart give none, which open() turns into an error before it contacts the
// server.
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

}  // namespace

// One libpulse thread and one context; the streams lock its loop around what they do.
struct PulseConnection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    PulseConnection() = default;
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;
    // Also cleans up after an open() that gave up halfway: without a loop there is nothing to
    // free, without a context only the loop goes. It must not run on the loop thread, because the
    // stop below waits for that thread to end.
    ~PulseConnection() {
        if (!loop) return;
        pa_threaded_mainloop_lock(loop);
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        // Unlocked before the stop: the loop thread needs the lock to finish, so stopping with it
        // held would wait forever.
        pa_threaded_mainloop_unlock(loop);
        pa_threaded_mainloop_stop(loop);
        pa_threaded_mainloop_free(loop);
    }

    // Whether the server still answers; with the loop unlocked.
    bool good() {
        pa_threaded_mainloop_lock(loop);
        const bool ok = PA_CONTEXT_IS_GOOD(pa_context_get_state(context));
        pa_threaded_mainloop_unlock(loop);
        return ok;
    }

    static void on_state(pa_context*, void* self) {
        pa_threaded_mainloop_signal(static_cast<PulseConnection*>(self)->loop, 0);
    }

    // The program as the server lists it and applies its rules to.
    static std::expected<std::shared_ptr<PulseConnection>, std::string> open() {
        // Held by a shared pointer from the start, so each early return below frees what exists so
        // far through the destructor.
        auto c = std::make_shared<PulseConnection>();
        c->loop = pa_threaded_mainloop_new();
        if (!c->loop) return std::unexpected(std::string("no sound server loop"));
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quorvane");
        pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "quorvane");
        c->context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(c->loop), "Quorvane", props);
        pa_proplist_free(props);
        if (!c->context) return std::unexpected(std::string("no sound server context"));
        pa_context_set_state_callback(c->context, &PulseConnection::on_state, c.get());
        if (pa_context_connect(c->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return std::unexpected("the sound server cannot be reached: " + server_error(c->context));
        if (pa_threaded_mainloop_start(c->loop) < 0) return std::unexpected(std::string("no sound server thread"));
        pa_threaded_mainloop_lock(c->loop);
        // Carries the failure past the unlock. Returning from inside the loop would run the
        // destructor with the lock still held, and its stop would hang.
        std::expected<void, std::string> ready;
        for (;;) {
            const pa_context_state_t s = pa_context_get_state(c->context);
            if (s == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(s)) {
                ready = std::unexpected("the sound server cannot be reached: " + server_error(c->context));
                break;
            }
            // Gives up the lock while it sleeps, so the loop thread can move the connection on,
            // and holds it again on return.
            pa_threaded_mainloop_wait(c->loop);
        }
        pa_threaded_mainloop_unlock(c->loop);
        if (!ready) return std::unexpected(std::move(ready.error()));
        return c;
    }
};

class PulseShare {
public:
    // The lock is held through the whole connect, so when two threads open the microphone and the
    // speaker at once, the second waits and then finds the first one's connection. A connection
    // whose server went away is not handed out again: streams still on it keep it until they go,
    // while new ones share its replacement. A failed attempt is not remembered, so the next call
    // tries afresh.
    std::expected<std::shared_ptr<PulseConnection>, std::string> connection() {
        std::lock_guard lock(mutex_);
        if (auto c = current_.lock(); c && c->good()) return c;
        auto made = PulseConnection::open();
        if (made) current_ = *made;
        return made;
    }

private:
    std::mutex mutex_;
    // Weak, so the share alone does not keep the server connection open between streams.
    std::weak_ptr<PulseConnection> current_;
};

std::shared_ptr<PulseShare> make_pulse_share() { return std::make_shared<PulseShare>(); }

namespace {

// Records or plays, depending on which of the two data callbacks is set; the makers at the end of
// the file leave the other one empty.
class PulseStream : public platform::AudioStream {
public:
    PulseStream(platform::InputCallback in, platform::OutputCallback out, platform::StreamErrorCallback error)
        : in_(std::move(in)), out_(std::move(out)), error_(std::move(error)) {}

    // Has nothing to undo when open() failed before there was a connection or a libpulse stream.
    // The connection is let go only after this body, with the lock free again, as that may stop
    // the loop.
    ~PulseStream() override {
        if (!connection_ || !stream_) return;
        // The loop runs on for the other streams: nothing of this one may be called back.
        pa_threaded_mainloop_lock(loop());
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        pa_threaded_mainloop_unlock(loop());
    }

    // Connects to the device through the shared connection; the stream runs from then on.
    // Started corked, its uncork would be an operation of ours, and libpulse hands freed
    // operations on to later callers: LeakSanitizer then names our uncork for the operations
    // that Qt Multimedia and GStreamer's pulse elements never release.
    std::expected<void, std::string> open(PulseShare& share, const std::string& device,
                                          const platform::StreamConfig& config, PulseStreamKind kind) {
        const auto format = pulse_format(config.format);
        if (!format) return std::unexpected(std::string("the sound server takes no ") +
                                            std::string(platform::sample_format_name(config.format)) + " streams");
        const pa_sample_spec layout{*format, config.sample_rate, std::uint8_t(std::max<std::uint16_t>(config.channels, 1))};
        if (!pa_sample_spec_valid(&layout)) return std::unexpected(std::string("the sound server refuses this format"));
        // Mono float with 480 frames a period and 960 held gives 4 bytes a frame, 1920 a period
        // and 3840 for the buffer. A period of zero counts as one frame, and a buffer shorter than
        // the period is raised to it. The two members are set before the stream connects, because
        // the write callback reads them.
        frame_bytes_ = pa_frame_size(&layout);
        period_bytes_ = std::max<std::size_t>(config.period_frames, 1) * frame_bytes_;
        const std::size_t buffer_bytes = std::max<std::size_t>(config.buffer_frames, config.period_frames) * frame_bytes_;

        auto connection = share.connection();
        if (!connection) return std::unexpected(std::move(connection.error()));
        connection_ = std::move(*connection);
        pa_threaded_mainloop_lock(loop());
        auto opened = connect_stream(device, layout, buffer_bytes, kind);
        pa_threaded_mainloop_unlock(loop());
        return opened;
    }

    // Starts nothing, since the stream has run since open(); data callbacks can come before this
    // call. It fails when the stream has ended in the meantime.
    std::expected<void, std::string> play() override {
        pa_threaded_mainloop_lock(loop());
        const bool ready = pa_stream_get_state(stream_) == PA_STREAM_READY;
        pa_threaded_mainloop_unlock(loop());
        if (!ready) return std::unexpected("the sound server did not start the stream: " + server_error(context()));
        return {};
    }

private:
    pa_threaded_mainloop* loop() const { return connection_->loop; }
    pa_context* context() const { return connection_->context; }

    // With the loop locked.
    std::expected<void, std::string> connect_stream(const std::string& device, const pa_sample_spec& layout,
                                                    std::size_t buffer_bytes, PulseStreamKind kind) {
        pa_channel_map map;
        pa_channel_map_init_extend(&map, layout.channels, PA_CHANNEL_MAP_DEFAULT);
        pa_proplist* props = pa_proplist_new();
        pa_proplist_sets(props, PA_PROP_MEDIA_NAME, kind.name);
        if (*kind.role) pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, kind.role);
        stream_ = pa_stream_new_with_proplist(context(), kind.name, &layout, &map, props);
        pa_proplist_free(props);
        if (!stream_) return std::unexpected("the sound server refused the stream: " + server_error(context()));
        pa_stream_set_state_callback(stream_, &PulseStream::on_stream_state, this);
        const char* name = device.empty() ? nullptr : device.c_str();
        const auto flags = PA_STREAM_ADJUST_LATENCY;
        // Leaves a field to the server. The fields below go by position: maximum length, target
        // length, prebuffer, minimum request, fragment size.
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
        if (connected < 0) return std::unexpected("the sound server refused the stream: " + server_error(context()));
        // The wait releases the lock, so data callbacks may already run before open() has
        // returned.
        for (;;) {
            const pa_stream_state_t s = pa_stream_get_state(stream_);
            if (s == PA_STREAM_READY) return {};
            if (!PA_STREAM_IS_GOOD(s)) return std::unexpected("the sound server refused the stream: " + server_error(context()));
            pa_threaded_mainloop_wait(loop());
        }
    }

    // A failure before the stream was ready is returned by connect_stream; running_ keeps it from
    // being reported through error_ as well. The error callback runs with the loop locked and must
    // not destroy the stream from there.
    static void on_stream_state(pa_stream* stream, void* self) {
        auto* s = static_cast<PulseStream*>(self);
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) s->running_ = true;
        if (state == PA_STREAM_FAILED && s->running_) {
            // When the server goes, libpulse fails the context before its streams, so the
            // context's state tells the two cases apart.
            const bool server_gone = !PA_CONTEXT_IS_GOOD(pa_context_get_state(s->context()));
            s->error_(std::string(server_gone ? "the sound server went away: " : "the sound server ended the stream: ") +
                      server_error(s->context()));
        }
        pa_threaded_mainloop_signal(s->loop(), 0);
    }

    // Takes everything queued, as one call may stand for several fragments. The bytes are
    // libpulse's and last only until the drop, so the data callback must copy what it keeps. While
    // it runs, the other streams on this connection wait.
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
            // Needed after a hole too: peek gives the same piece again until it is dropped.
            pa_stream_drop(stream);
        }
    }

    // With 4-byte frames and a period of 1920 bytes, a request for 4802 is cut to 4800 and filled
    // as 1920, 1920 and 960, so the last block can be shorter than a period. The data callback
    // must fill its whole span, because nothing here clears the memory first.
    static void on_writable(pa_stream* stream, std::size_t n, void* self) {
        auto* s = static_cast<PulseStream*>(self);
        // A period at a time, so the speaker's reads stay one period whatever the server asks.
        n -= n % s->frame_bytes_;
        while (n > 0) {
            std::size_t chunk = std::min(n, s->period_bytes_);
            void* data = nullptr;
            // The server's memory is written directly, and it may lend less than asked; the loop
            // therefore counts down by what was really written.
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
    std::shared_ptr<PulseConnection> connection_;
    pa_stream* stream_ = nullptr;
    std::size_t frame_bytes_ = 1, period_bytes_ = 1;
    bool running_ = false;
    std::vector<std::byte> scratch_;
};

// The stream exists before it opens, so its destructor cleans up after a failed open. `share` is
// used only during the open; afterwards the stream holds the connection itself.
template <class In, class Out>
std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_stream(PulseShare& share,
                                                                               const std::string& device,
                                                                               const platform::StreamConfig& config,
                                                                               PulseStreamKind kind, In in, Out out,
                                                                               platform::StreamErrorCallback error) {
    auto stream = std::make_unique<PulseStream>(std::move(in), std::move(out), std::move(error));
    if (auto opened = stream->open(share, device, config, kind); !opened) return std::unexpected(std::move(opened.error()));
    return stream;
}

}  // namespace

std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_pulse_input_stream(
    PulseShare& share, const std::string& device, const platform::StreamConfig& config, PulseStreamKind kind,
    platform::InputCallback data, platform::StreamErrorCallback error) {
    return make_stream(share, device, config, kind, std::move(data), platform::OutputCallback{}, std::move(error));
}

std::expected<std::unique_ptr<platform::AudioStream>, std::string> make_pulse_output_stream(
    PulseShare& share, const std::string& device, const platform::StreamConfig& config, PulseStreamKind kind,
    platform::OutputCallback data, platform::StreamErrorCallback error) {
    return make_stream(share, device, config, kind, platform::InputCallback{}, std::move(data), std::move(error));
}

}  // namespace quorvane::media
