#include "media/audio/jitter_queue.hpp"

#include <algorithm>
#include <cstdint>

#include "media/audio/adpcm.hpp"
#include "media/audio/pitch_repeat.hpp"

namespace quorvane::media {

namespace {

// In 24 kHz samples.
constexpr std::size_t cover_full = 240;        // a cover plays at full level for 10 ms,
constexpr std::size_t cover_length = 1440;     // then falls by a fifth every 10 ms, to nothing by 60 ms
constexpr std::size_t dry_run_step = 240;      // each dry run deepens the queue by 10 ms,
constexpr std::size_t most_extra = 4800;       // up to 200 ms
constexpr std::size_t deepest = 12000;         // dry runs deepen it to 500 ms at most
constexpr std::size_t backlog = 4800;          // 200 ms beyond its level: the oldest go at once
constexpr std::size_t window = 12000;          // the low point is judged every half second
constexpr std::size_t calm_after = 4;          // windows without a dry run before the extra shrinks,
constexpr std::size_t calm_step = 120;         // by 5 ms a window
constexpr std::size_t spare_kept = 120;        // 5 ms above the low point are kept
constexpr std::size_t cut_spacing = 960;       // at most one cut every 40 ms,
constexpr std::size_t hurried_spacing = 480;   // or every 20 ms while more than 20 ms is to go
constexpr std::size_t history = longest_repeat_lag + repeat_window;
constexpr std::uint32_t speaker_away = 4;      // packets in a row without a read: 80 ms
constexpr std::uint32_t most_lost_covered = 3;  // what the cover lasts

}  // namespace

// Dry runs deepen it up to 500 ms; a deeper level asked for stands.
std::size_t JitterQueue::fill_level() const { return std::max(depth_, std::min(depth_ + extra_, deepest)); }

std::size_t JitterQueue::low_water() const {
    const std::size_t fill = fill_level();
    return fill - std::min(fill, packet_ + device_read_);
}

void JitterQueue::add(std::span<const float> samples) {
    queue_.insert(queue_.end(), samples.begin(), samples.end());
    tail_.insert(tail_.end(), samples.begin(), samples.end());
    if (tail_.size() > history) tail_.erase(tail_.begin(), tail_.begin() + std::ptrdiff_t(tail_.size() - history));
}

void JitterQueue::drop_back(std::size_t n) {
    n = std::min(n, queue_.size());
    queue_.erase(queue_.end() - std::ptrdiff_t(n), queue_.end());
    tail_.erase(tail_.end() - std::ptrdiff_t(std::min(n, tail_.size())), tail_.end());
}

void JitterQueue::start_cover() {
    cover_from_.assign(tail_.begin(), tail_.end());
    cover_lag_ = cover_from_.empty() ? 0 : repeat_lag_at_end(cover_from_);
    covered_ = 0;
    covering_ = true;
}

// The cover's sample `at` samples after the voice ended: the last lag's waveform again, at full
// level for 10 ms and then a fifth weaker every 10 ms, as ITU-T G.711 Appendix I conceals, so
// that two or three lost packets are heard as the voice going on, not as a gap.
float JitterQueue::cover_sample(std::size_t at) const {
    if (cover_lag_ == 0 || at >= cover_length) return 0.0f;
    const float gain = at < cover_full ? 1.0f : float(cover_length - at) / float(cover_length - cover_full);
    return cover_from_[cover_from_.size() - cover_lag_ + at % cover_lag_] * gain;
}

void JitterQueue::push(std::span<const std::int16_t> samples, std::size_t depth, std::uint32_t lost_before,
                       std::size_t device_read) {
    if (samples.empty()) return;
    ++pushes_since_take_;
    depth_ = depth;
    packet_ = samples.size();
    device_read_ = device_read;
    std::vector<float> voice(samples.begin(), samples.end());
    if (covering_ && provisional_ > 0 && lost_before > 0) {
        // The queue ran dry because packets were lost, not late: the cover stands for their
        // time exactly, so this voice plays where it belongs, and the queue need not deepen.
        const std::size_t lost_time = std::min(lost_before, most_lost_covered) * packet_;
        const std::size_t played = covered_ - std::min(covered_, provisional_);
        if (covered_ > lost_time) {
            const std::size_t surplus = std::min(provisional_, covered_ - std::max(lost_time, played));
            drop_back(surplus);
            covered_ -= surplus;
        } else {
            std::vector<float> cover(lost_time - covered_);
            for (std::size_t i = 0; i < cover.size(); ++i) cover[i] = cover_sample(covered_ + i);
            covered_ += cover.size();
            add(cover);
        }
        provisional_ = 0;
        if (dry_deepened_) extra_ -= std::min(extra_, dry_run_step);
        stats_.lost_packets += lost_before;
    } else if (covering_ && provisional_ > 0) {
        // Late voice: what is left of the cover gives way to it.
        drop_back(provisional_);
        covered_ -= std::min(covered_, provisional_);
        provisional_ = 0;
    } else if (!covering_ && playing_ && lost_before > 0 && !queue_.empty()) {
        // A packet lost in a stream that still plays: its time is covered, then the voice joins.
        start_cover();
        const std::size_t n = std::min(lost_before, most_lost_covered) * packet_;
        std::vector<float> cover(n);
        for (std::size_t i = 0; i < n; ++i) cover[i] = cover_sample(covered_ + i);
        covered_ += n;
        add(cover);
        stats_.lost_packets += lost_before;
    }
    if (covering_) {
        std::vector<float> from(join_samples);
        for (std::size_t i = 0; i < from.size(); ++i) from[i] = cover_sample(covered_ + i);
        crossfade_into(from, voice);
        covering_ = false;
    }
    add(voice);
    const std::size_t fill = fill_level();
    if (queue_.size() > fill + backlog) skip_to(fill);  // far behind: a stall, then a burst
}

// Drops the oldest samples down to `level`, the newest joined to what plays now.
void JitterQueue::skip_to(std::size_t level) {
    if (queue_.size() <= level) return;
    const std::size_t drop = queue_.size() - level;
    const std::size_t n = std::min(join_samples, level);
    std::vector<float> from(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
    std::vector<float> into(queue_.begin() + std::ptrdiff_t(drop), queue_.begin() + std::ptrdiff_t(drop + n));
    crossfade_into(from, into);
    std::copy(into.begin(), into.end(), queue_.begin() + std::ptrdiff_t(drop));
    queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(drop));
    provisional_ = std::min(provisional_, queue_.size());
}

void JitterQueue::take_one(float& out) {
    if (!playing_) {
        if (queue_.empty() || queue_.size() < fill_level()) return;
        playing_ = true;
    }
    if (queue_.empty()) {
        if (!covering_) {
            // Dry: the voice is late. Cover for it and wait for more next time.
            start_cover();
            ++stats_.underruns;
            window_dry_ = true;
            dry_deepened_ = extra_ < most_extra;
            extra_ = std::min(extra_ + dry_run_step, most_extra);
        }
        if (covered_ >= cover_length) {
            playing_ = false;  // the cover has faded out: fill up again
            return;
        }
        const std::size_t n = cover_length - covered_;
        std::vector<float> cover(n);
        for (std::size_t i = 0; i < n; ++i) cover[i] = cover_sample(covered_ + i);
        covered_ += n;
        add(cover);
        provisional_ = n;
    }
    out += queue_.front();
    queue_.pop_front();
    provisional_ = std::min(provisional_, queue_.size());
    window_low_ = std::min(window_low_, queue_.size());
    ++since_cut_;
    const std::size_t spacing = to_cut_ > adpcm_frame_samples ? hurried_spacing : cut_spacing;
    if (to_cut_ > 0 && since_cut_ >= spacing && !covering_) cut_period();
}

// Cuts one pitch period out of the front, where it repeats best, joined by a crossfade.
void JitterQueue::cut_period() {
    since_cut_ = 0;
    const std::size_t n = std::min(queue_.size(), history + join_samples);
    scratch_.assign(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
    const std::size_t lag = repeat_lag_at_start(scratch_);
    if (lag == 0) return;
    std::span<float> into(scratch_.data() + lag, join_samples);
    crossfade_into(std::span<const float>(scratch_.data(), join_samples), into);
    std::copy(into.begin(), into.end(), queue_.begin() + std::ptrdiff_t(lag));
    queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(lag));
    to_cut_ -= std::min(to_cut_, lag);
    ++stats_.cuts;
}

void JitterQueue::end_window() {
    if (window_dry_) {
        calm_windows_ = 0;
    } else if (++calm_windows_ >= calm_after) {
        extra_ -= std::min(extra_, calm_step);
    }
    // The low point above what the queue needs is delay for nothing: cut it out.
    const std::size_t need = low_water() + spare_kept;
    to_cut_ = playing_ && !window_dry_ && window_low_ != SIZE_MAX && window_low_ > need ? window_low_ - need : 0;
    window_taken_ = 0;
    window_low_ = SIZE_MAX;
    window_dry_ = false;
}

void JitterQueue::take(std::span<float> out) {
    const std::size_t fill = fill_level();
    if (pushes_since_take_ >= speaker_away && queue_.size() > fill + packet_) {
        // The speaker read nothing for a while (a device that starts late or stalled): what piled
        // up meanwhile is behind, so it goes on from its level.
        skip_to(fill);
    }
    pushes_since_take_ = 0;
    for (float& v : out) {
        take_one(v);
        if (++window_taken_ >= window) end_window();
    }
}

}  // namespace quorvane::media
