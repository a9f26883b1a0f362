/*
 * Cuts encoded frames into numbered messages and puts them together again on the other side.
 * ShareReceiver looks at the first byte of each message and returns the call events it causes. It
 * holds at most one unfinished frame and accepts chunks strictly in order, so a gap or a repeat
 * costs the whole frame. The buffer's presence marks a frame in progress; the stored number, count
 * and next index have meaning only then.
 */
#include "media/screenshare/share_chunks.hpp"

#include <algorithm>


namespace quorvane::media {

namespace {

// Low byte first: 0x34, 0x12 reads as 0x1234. Neither reader checks the length, so the caller must
// have done so.
std::uint16_t u16_at(std::span<const std::uint8_t> m, std::size_t at) {
    return static_cast<std::uint16_t>(m[at] | m[at + 1] << 8);
}
std::uint32_t u32_at(std::span<const std::uint8_t> m, std::size_t at) {
    // Each byte is widened to unsigned before shifting; as a plain int, a high byte shifted by 24
    // could reach the sign bit.
    return std::uint32_t(m[at]) | std::uint32_t(m[at + 1]) << 8 | std::uint32_t(m[at + 2]) << 16 | std::uint32_t(m[at + 3]) << 24;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> frame_chunks(std::uint32_t frame_number, std::span<const std::uint8_t> frame) {
    // Rounds up: 25,000 bytes give 3 chunks of 12,000, 12,000 and 1,000, while 24,000 give exactly
    // 2. An empty frame still gives one message, holding the header alone.
    const std::size_t count = std::max<std::size_t>(1, (frame.size() + chunk_data_bytes - 1) / chunk_data_bytes);
    std::vector<std::vector<std::uint8_t>> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto part = frame.subspan(std::min(frame.size(), i * chunk_data_bytes),
                                        std::min(chunk_data_bytes, frame.size() - std::min(frame.size(), i * chunk_data_bytes)));
        std::vector<std::uint8_t> m;
        m.reserve(chunk_header_bytes + part.size());
        m.push_back(frame_chunk_tag);
        // Written low byte first to match u32_at: 0x01020304 goes out as 04 03 02 01.
        for (int s = 0; s < 32; s += 8) m.push_back(static_cast<std::uint8_t>(frame_number >> s));
        m.push_back(static_cast<std::uint8_t>(i));
        m.push_back(static_cast<std::uint8_t>(i >> 8));
        m.push_back(static_cast<std::uint8_t>(count));
        m.push_back(static_cast<std::uint8_t>(count >> 8));
        m.insert(m.end(), part.begin(), part.end());
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<api::CallEvent> ShareReceiver::take(std::span<const std::uint8_t> message, std::chrono::steady_clock::time_point now) {
    std::vector<api::CallEvent> events;
    if (message.empty()) return events;
    switch (message[0]) {
        case frame_chunk_tag: {
            // The fixed offsets read below lie within these 9 bytes. A shorter message is passed
            // over and leaves a frame in progress as it is.
            if (message.size() < chunk_header_bytes) return events;
            const std::uint32_t number = u32_at(message, 1);
            const std::uint16_t index = u16_at(message, 5), count = u16_at(message, 7);
            const auto data = message.subspan(chunk_header_bytes);
            // Dropping does not return, because the same chunk may begin the next frame: if chunk
            // 0 of frame 8 arrives while frame 7 is unfinished, frame 7 is lost and frame 8
            // starts. A repeated chunk 1 drops the frame and is then refused below, as its index
            // is not 0.
            if (buffer_ && (number != frame_number_ || index != next_index_ || count != chunk_count_)) drop();
            if (!buffer_) {
                // Only a first chunk starts a frame; the rest of a dropped frame is passed over.
                if (index != 0 || count == 0 || count > limits_.max_chunks) return events;
                frame_number_ = number;
                chunk_count_ = count;
                next_index_ = 0;
                buffer_.emplace();
            }
            // Checked before the bytes are added, so the buffer does not grow past the limit. The
            // chunk count alone is not enough: by default 350 chunks are allowed, which could
            // carry 4,200,000 bytes against a limit of 4,194,304.
            if (data.size() > chunk_data_bytes || buffer_->size() + data.size() > limits_.max_frame_bytes) {
                drop();
                return events;
            }
            buffer_->insert(buffer_->end(), data.begin(), data.end());
            ++next_index_;
            if (next_index_ < chunk_count_) return events;
            // Moved out before drop destroys the buffer. The receiver is then ready for the next
            // frame.
            std::vector<std::uint8_t> frame = std::move(*buffer_);
            drop();
            const auto bytes = static_cast<std::uint32_t>(frame.size());
            events.push_back(api::call_event::StreamFrame{std::move(frame), window_});
            if (auto stats = stats_.record(bytes, false, now)) events.push_back(api::call_event::ShareStats{*stats});
            return events;
        }
        case share_ended_byte:
            drop();
            // What the share showed ends with it, so a later share counts as a screen until it
            // says otherwise.
            window_ = false;
            // Built in place: moving a temporary variant in draws a false -Wmaybe-uninitialized
            // from g++ 12 at -O1 (g++ 12 rule 3, docs/toolchain.md).
            events.emplace_back(std::in_place_type<api::call_event::StreamEnded>);
            return events;
        case stream_muted_byte(true):
        case stream_muted_byte(false):
            events.push_back(api::call_event::PeerStreamAudio{message[0] == stream_muted_byte(true)});
            return events;
        case hung_up_byte:
            drop();
            events.emplace_back(std::in_place_type<api::call_event::Ended>);
            std::get<api::call_event::Ended>(events.back()).peer_left = true;
            return events;
        case share_kind_tag:
            // A message without its second byte changes nothing. The flag is attached to frames
            // when they complete, so the kind has to arrive before the last chunk of the first
            // frame it describes.
            if (message.size() >= 2) window_ = message[1] == static_cast<std::uint8_t>(api::ShareSource::Kind::Window);
            return events;
        case system_audio_packet_tag:
            // A packet shorter than its count is dropped; the viewer does not play system audio.
            return events;
        // An unknown first byte gives no event and leaves a frame in progress untouched, so newer
        // message kinds do not disturb the share.
        default: return events;
    }
}

}  // namespace quorvane::media
