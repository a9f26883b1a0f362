#pragma once
// The small filters both audio directions share: one-pole stages, the low-pass chain that takes
// the edge off the top of the voice band, and the soft clipper.
#include <cstdint>

namespace quorvane::media {

//! Time constants (seconds) of the stages: 1 / (2π · corner frequency).
inline constexpr float rc_75_hz = 0.0021220658f;
inline constexpr float rc_9000_hz = 1.7683882e-5f;
inline constexpr float rc_10500_hz = 1.5157614e-5f;

//! Low-pass coefficient of a one-pole stage with time constant `rc` at `rate`: dt / (rc + dt).
float low_pass_coefficient(float rc, std::uint32_t rate);
//! High-pass coefficient of a one-pole stage with time constant `rc` at `rate`: rc / (rc + dt).
float high_pass_coefficient(float rc, std::uint32_t rate);

//! A one-pole low-pass stage: s += a · (x − s).
struct OnePole {
    float a = 0.0f;
    float state = 0.0f;
    float run(float x) {
        state += a * (x - state);
        return state;
    }
};

//! A one-pole high-pass stage: y = α · (y_prev + x − x_prev).
struct HighPass {
    float alpha = 0.0f;
    float last_in = 0.0f;
    float last_out = 0.0f;
    float run(float x) {
        last_out = alpha * (last_out + x - last_in);
        last_in = x;
        return last_out;
    }
};

//! Four 10.5 kHz stages, then two 9 kHz stages on their output mixed in by a quarter.
struct LowPassChain {
    explicit LowPassChain(std::uint32_t rate);
    float run(float x);

    OnePole a[4];
    OnePole b[2];
    float mix = 0.25f;
};

//! Unchanged up to 0.82, then bent toward at most 0.98, the sign kept.
float soft_clip(float x);

}  // namespace quorvane::media
