#pragma once
// The 24 kHz samples waiting for the speaker: one queue per remote peer, so that two members who
// speak at once are mixed, not played one after the other. Receive loops append to their peer's
// queue and trim it; the speaker takes one position from every queue at a time and sums them.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::media {

//! The one peer of a 1:1 call.
inline constexpr std::string_view call_peer = "*";

struct SpeakerQueue {
    std::string peer;
    std::deque<std::int16_t> samples;
    float last = 0.0f;  // what this peer gave at the last position; fades while it under-runs
};

//! `speaker_buffer`: guarded by its mutex, held for one append-and-trim or one take.
struct SpeakerBuffer {
    mutable std::mutex mutex;
    std::vector<SpeakerQueue> queues;
};

//! Appends `samples` to `peer`'s queue (made on first use), then drops that queue's oldest
//! samples until it holds at most `target`.
void speaker_append(SpeakerBuffer& buffer, std::string_view peer, std::span<const std::int16_t> samples,
                    std::size_t target);

//! Forgets `peer`'s queue (its track ended).
void speaker_remove_peer(SpeakerBuffer& buffer, std::string_view peer);

//! Samples waiting in `peer`'s queue; 0 for a peer without one.
std::size_t speaker_depth(const SpeakerBuffer& buffer, std::string_view peer);

//! Takes the front sample of every queue and gives their sum clipped to the 16-bit range. A
//! queue that has run dry gives its last value times 0.9 instead, so an under-run fades out
//! rather than clicking.
float speaker_take(SpeakerBuffer& buffer);

}  // namespace quorvane::media
