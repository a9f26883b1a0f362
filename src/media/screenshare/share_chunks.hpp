#pragma once
// The messages of a call's "screenshare" data channel, told by their first byte (integers
// little-endian): 0 a frame chunk (u32 frame number, u16 index, u16 count, up to 12,000 bytes of
// the JPEG frame), 1 the share ended, 2 and 3 the viewer muted or unmuted the share's sound, 4 a
// system-audio packet, 5 what the share shows (one byte: 0 a screen, 1 a window), 6 the sender
// hung up (a peer that does not know 5 or 6 passes it over). The sender cuts frames here; the
// receiver puts them together again, with bounds a peer cannot talk it out of.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "media/call/share_stats.hpp"
#include "records/call_media.hpp"

namespace quorvane::media {

inline constexpr std::uint8_t frame_chunk_tag = 0;
inline constexpr std::uint8_t share_ended_byte = 1;
//! The byte that asks the peer to mute (2) or unmute (3) the audio of its stream: muted ^ 3.
constexpr std::uint8_t stream_muted_byte(bool muted) { return static_cast<std::uint8_t>(std::uint8_t(muted) ^ 3u); }
inline constexpr std::uint8_t system_audio_packet_tag = 4;
inline constexpr std::uint8_t share_kind_tag = 5;
//! The sender hung up: the call is over whether or not the backend can say so.
inline constexpr std::uint8_t hung_up_byte = 6;
//! The message that says what a share shows, sent before its first frame.
inline std::vector<std::uint8_t> share_kind_message(api::ShareSource::Kind kind) {
    return {share_kind_tag, static_cast<std::uint8_t>(kind)};
}
inline constexpr std::size_t chunk_header_bytes = 9;
inline constexpr std::size_t chunk_data_bytes = 12'000;

//! The `FrameChunk` messages of one frame: max(1, ceil(L / 12000)) of them, indices 0, 1, ….
std::vector<std::vector<std::uint8_t>> frame_chunks(std::uint32_t frame_number, std::span<const std::uint8_t> frame);

//! What a receiver accepts of one frame. The sharer's frames are JPEGs of at most 1280 pixels
//! wide, a few hundred kilobytes; a frame beyond these is dropped, never buffered.
struct ReceiveLimits {
    std::size_t max_frame_bytes = 4 * 1024 * 1024;
    std::uint16_t max_chunks = static_cast<std::uint16_t>((4 * 1024 * 1024 + chunk_data_bytes - 1) / chunk_data_bytes);
};

//! The receiving state of one channel: the frame being put together and the statistics of the
//! frames received.
class ShareReceiver {
public:
    explicit ShareReceiver(ReceiveLimits limits = {}, std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now())
        : limits_(limits), stats_{now, 0, 0} {}

    //! The events one message gives, in order: a complete frame, marked a window's when the
    //! share said so (then its statistics when a second has passed), the end of the peer's
    //! share, the peer's mute or unmute, the peer's hang-up. A chunk that
    //! does not continue the frame in progress (another number, an index out of turn, another
    //! count) drops that frame; a frame beyond the limits is dropped whole; system-audio packets
    //! are checked and give no event.
    std::vector<api::CallEvent> take(std::span<const std::uint8_t> message,
                                     std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

    //! Whether a frame is being put together (for tests).
    bool in_progress() const { return buffer_.has_value(); }

private:
    void drop() { buffer_.reset(); }

    ReceiveLimits limits_;
    std::uint32_t frame_number_ = 0;
    std::uint16_t chunk_count_ = 0;
    std::uint16_t next_index_ = 0;
    std::optional<std::vector<std::uint8_t>> buffer_;
    bool window_ = false;  // what the running share said it shows; a screen until it says
    ShareStatsWindow stats_;
};

}  // namespace quorvane::media
