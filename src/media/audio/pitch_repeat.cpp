#include "media/audio/pitch_repeat.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::media {

namespace {

// Below this energy per sample (16-bit units) the voice is silence and any lag will do.
constexpr double silent_energy = 4.0;

// The lag in [shortest, longest] whose window `a` matches the window `lag` away best; `at(lag)`
// gives the span compared with `a`.
template <class At>
std::size_t best_lag(std::span<const float> a, std::size_t longest, At at) {
    double ea = 0.0;
    for (const float v : a) ea += double(v) * v;
    if (ea < silent_energy * double(a.size())) return longest;
    std::size_t best = longest;
    double best_score = -2.0;
    for (std::size_t lag = shortest_repeat_lag; lag <= longest; ++lag) {
        const std::span<const float> b = at(lag);
        double ab = 0.0, eb = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ab += double(a[i]) * b[i];
            eb += double(b[i]) * b[i];
        }
        const double score = eb > 0.0 ? ab / std::sqrt(ea * eb) : -1.0;
        // A later lag must be clearly better: a whole number of periods that fits as well as one
        // gives the same waveform, and the shorter repeats with less of the past in it.
        if (score > best_score + 1.0e-3) {
            best_score = score;
            best = lag;
        }
    }
    return best;
}

}  // namespace

std::size_t repeat_lag_at_end(std::span<const float> x) {
    if (x.size() < shortest_repeat_lag + repeat_window) return std::max<std::size_t>(x.size(), 1);
    const std::size_t longest = std::min(longest_repeat_lag, x.size() - repeat_window);
    const auto a = x.last(repeat_window);
    const std::size_t start = x.size() - repeat_window;
    return best_lag(a, longest, [&](std::size_t lag) { return x.subspan(start - lag, repeat_window); });
}

std::size_t repeat_lag_at_start(std::span<const float> x) {
    if (x.size() < shortest_repeat_lag + repeat_window + join_samples) return 0;
    const std::size_t longest = std::min(longest_repeat_lag, x.size() - repeat_window - join_samples);
    const auto a = x.first(repeat_window);
    return best_lag(a, longest, [&](std::size_t lag) { return x.subspan(lag, repeat_window); });
}

void crossfade_into(std::span<const float> from, std::span<float> into) {
    const std::size_t n = std::min({from.size(), into.size(), join_samples});
    for (std::size_t i = 0; i < n; ++i) {
        const float w = float(i + 1) / float(n + 1);
        into[i] = w * into[i] + (1.0f - w) * from[i];
    }
}

}  // namespace quorvane::media
