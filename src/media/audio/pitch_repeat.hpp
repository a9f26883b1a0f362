#pragma once
// Voice that runs on past its end, or skips a stretch, without a jump in the waveform: the lag at
// which the latest samples best repeat the ones before them (a pitch period, or a whole number of
// them), and a short crossfade for joining two waveforms.
#include <cstddef>
#include <span>

namespace quorvane::media {

//! Lags tried, in 24 kHz samples: 2.5 ms (400 Hz) to 15 ms (67 Hz), each against 5 ms of voice.
inline constexpr std::size_t shortest_repeat_lag = 60;
inline constexpr std::size_t longest_repeat_lag = 360;
inline constexpr std::size_t repeat_window = 120;
//! Samples a join is crossfaded over: 2 ms.
inline constexpr std::size_t join_samples = 48;

//! The lag at which the last `repeat_window` samples of `x` match the ones that lag earlier
//! best (normalised correlation). A short or silent `x` gives the longest lag that fits it.
std::size_t repeat_lag_at_end(std::span<const float> x);

//! The lag at which the `repeat_window` samples from the start of `x` reappear best, for
//! cutting that many samples out of a queue; none (0) when `x` is too short.
std::size_t repeat_lag_at_start(std::span<const float> x);

//! Blends `from` into `into` over `into`'s first samples (as many as both hold, at most
//! `join_samples`): the start of `into` leans on `from`, its end is `into` alone.
void crossfade_into(std::span<const float> from, std::span<float> into);

}  // namespace quorvane::media
