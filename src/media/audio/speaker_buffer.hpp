#pragma once
// The 24 kHz voices waiting for the speaker: one jitter queue per remote peer, so that two
// members who speak at once are mixed, not played one after the other. Receive loops append each
// packet to their peer's queue with the depth their arrivals call for; the speaker takes a block
// from every queue at a time and sums them, and the size of its reads is kept here so that the
// receive loops' depths allow for it.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "media/audio/adpcm.hpp"
#include "media/audio/jitter_queue.hpp"

namespace quorvane::media {

//! The one peer of a 1:1 call.
inline constexpr std::string_view call_peer = "*";

struct SpeakerQueue {
    std::string peer;
    JitterQueue queue;
};

//! `speaker_buffer`: guarded by its mutex, held for one append or one block taken.
struct SpeakerBuffer {
    mutable std::mutex mutex;
    std::vector<SpeakerQueue> queues;
    //! The speaker's reads in 24 kHz samples: the latest large one, easing down to smaller ones.
    std::size_t device_read = adpcm_frame_samples;
};

//! Appends `samples` to `peer`'s queue (made on first use), which fills to `depth` before it
//! plays; `lost_before` packets of the same size went missing just before these.
void speaker_append(SpeakerBuffer& buffer, std::string_view peer, std::span<const std::int16_t> samples,
                    std::size_t depth, std::uint32_t lost_before = 0);

//! Forgets `peer`'s queue (its track ended).
void speaker_remove_peer(SpeakerBuffer& buffer, std::string_view peer);

//! Samples waiting in `peer`'s queue; 0 for a peer without one.
std::size_t speaker_depth(const SpeakerBuffer& buffer, std::string_view peer);

//! What `peer`'s queue has done so far; none for a peer without one.
std::optional<JitterStats> speaker_stats(const SpeakerBuffer& buffer, std::string_view peer);

//! How much the speaker takes at once, in 24 kHz samples.
std::size_t speaker_device_read(const SpeakerBuffer& buffer);

//! Fills `out` with the next samples of every queue, summed and clipped to the 16-bit range;
//! queues that wait or have faded out add nothing.
void speaker_take_block(SpeakerBuffer& buffer, std::span<float> out);

//! One position of `speaker_take_block`.
float speaker_take(SpeakerBuffer& buffer);

}  // namespace quorvane::media
