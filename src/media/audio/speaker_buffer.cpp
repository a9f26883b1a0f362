#include "media/audio/speaker_buffer.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::media {

namespace {

constexpr float under_run_fade = 0.9f;
// A fading value this small is silence; stopping there keeps the sum out of denormals.
constexpr float faded_out = 1.0e-3f;

auto find_queue(auto& queues, std::string_view peer) {
    return std::find_if(queues.begin(), queues.end(), [&](const SpeakerQueue& q) { return q.peer == peer; });
}

}  // namespace

void speaker_append(SpeakerBuffer& buffer, std::string_view peer, std::span<const std::int16_t> samples,
                    std::size_t target) {
    std::lock_guard lock(buffer.mutex);
    auto it = find_queue(buffer.queues, peer);
    if (it == buffer.queues.end()) {
        buffer.queues.push_back(SpeakerQueue{.peer = std::string(peer), .samples = {}, .last = 0.0f});
        it = std::prev(buffer.queues.end());
    }
    it->samples.insert(it->samples.end(), samples.begin(), samples.end());
    if (it->samples.size() > target) {
        it->samples.erase(it->samples.begin(),
                          it->samples.begin() + static_cast<std::ptrdiff_t>(it->samples.size() - target));
    }
}

void speaker_remove_peer(SpeakerBuffer& buffer, std::string_view peer) {
    std::lock_guard lock(buffer.mutex);
    const auto it = find_queue(buffer.queues, peer);
    if (it != buffer.queues.end()) buffer.queues.erase(it);
}

std::size_t speaker_depth(const SpeakerBuffer& buffer, std::string_view peer) {
    std::lock_guard lock(buffer.mutex);
    const auto it = find_queue(buffer.queues, peer);
    return it == buffer.queues.end() ? 0 : it->samples.size();
}

float speaker_take(SpeakerBuffer& buffer) {
    float sum = 0.0f;
    std::lock_guard lock(buffer.mutex);
    for (SpeakerQueue& q : buffer.queues) {
        if (!q.samples.empty()) {
            q.last = q.samples.front();
            q.samples.pop_front();
        } else {
            q.last *= under_run_fade;
            if (std::fabs(q.last) < faded_out) q.last = 0.0f;
        }
        sum += q.last;
    }
    return std::clamp(sum, -32768.0f, 32767.0f);
}

}  // namespace quorvane::media
