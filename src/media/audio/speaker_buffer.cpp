/*
 * Mixes the voices of several peers into one stream behind one mutex. Receive loops push into the
 * queue found by peer name, and the speaker sums a block from the queues. The two sides also meet
 * in device_read: speaker_take_block updates it from the size of its reads, and speaker_append
 * hands it to the queue with the packet.
 */
#include "media/audio/speaker_buffer.hpp"

#include <algorithm>

namespace quorvane::media {

namespace {

// Call this with the buffer's mutex held; a later push_back or erase can invalidate the iterator.
auto find_queue(auto& queues, std::string_view peer) {
    return std::find_if(queues.begin(), queues.end(), [&](const SpeakerQueue& q) { return q.peer == peer; });
}

}  // namespace

void speaker_append(SpeakerBuffer& buffer, std::string_view peer, std::span<const std::int16_t> samples,
                    std::size_t depth, std::uint32_t lost_before) {
    std::lock_guard lock(buffer.mutex);
    auto it = find_queue(buffer.queues, peer);
    if (it == buffer.queues.end()) {
        buffer.queues.push_back(SpeakerQueue{.peer = std::string(peer), .queue = {}});
        // push_back may have moved the storage, so the iterator is taken afresh.
        it = std::prev(buffer.queues.end());
    }
    it->queue.push(samples, depth, lost_before, buffer.device_read);
}

void speaker_remove_peer(SpeakerBuffer& buffer, std::string_view peer) {
    std::lock_guard lock(buffer.mutex);
    const auto it = find_queue(buffer.queues, peer);
    if (it != buffer.queues.end()) buffer.queues.erase(it);
}

std::size_t speaker_depth(const SpeakerBuffer& buffer, std::string_view peer) {
    std::lock_guard lock(buffer.mutex);
    const auto it = find_queue(buffer.queues, peer);
    return it == buffer.queues.end() ? 0 : it->queue.depth();
}

std::optional<JitterStats> speaker_stats(const SpeakerBuffer& buffer, std::string_view peer) {
    std::lock_guard lock(buffer.mutex);
    const auto it = find_queue(buffer.queues, peer);
    if (it == buffer.queues.end()) return std::nullopt;
    return it->queue.stats();
}

std::size_t speaker_device_read(const SpeakerBuffer& buffer) {
    std::lock_guard lock(buffer.mutex);
    return buffer.device_read;
}

void speaker_take_block(SpeakerBuffer& buffer, std::span<float> out) {
    // The queues add into `out`, so it must start at zero.
    std::fill(out.begin(), out.end(), 0.0f);
    std::lock_guard lock(buffer.mutex);
    // A larger read counts at once; smaller ones ease it down, so one short read (the device
    // topping up) does not make the queues shallower than the next full read needs.
    if (out.size() >= buffer.device_read) {
        buffer.device_read = out.size();
    } else {
        // Reads of 240 against 480 take off 240 / 32 = 7, giving 473. Integer division ends the
        // easing once the gap is under 32, here at 271.
        buffer.device_read -= (buffer.device_read - out.size()) / 32;
    }
    for (SpeakerQueue& q : buffer.queues) q.queue.take(out);
    for (float& v : out) v = std::clamp(v, -32768.0f, 32767.0f);
}

float speaker_take(SpeakerBuffer& buffer) {
    float v = 0.0f;
    speaker_take_block(buffer, std::span(&v, 1));
    return v;
}

}  // namespace quorvane::media
