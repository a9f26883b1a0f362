#include "media/audio/filters.hpp"

#include <algorithm>
#include <cmath>

namespace quorvane::media {

namespace {

float dt_of(std::uint32_t rate) { return 1.0f / static_cast<float>(std::max<std::uint32_t>(rate, 1)); }

constexpr float knee = 0.82f, headroom = 0.18f, ceiling = 0.98f;

}  // namespace

float low_pass_coefficient(float rc, std::uint32_t rate) {
    const float dt = dt_of(rate);
    return dt / (rc + dt);
}

float high_pass_coefficient(float rc, std::uint32_t rate) { return rc / (rc + dt_of(rate)); }

LowPassChain::LowPassChain(std::uint32_t rate) {
    for (OnePole& p : a) p.a = low_pass_coefficient(rc_10500_hz, rate);
    for (OnePole& p : b) p.a = low_pass_coefficient(rc_9000_hz, rate);
}

float LowPassChain::run(float x) {
    float y4 = x;
    for (OnePole& p : a) y4 = p.run(y4);
    float z = y4;
    for (OnePole& p : b) z = p.run(z);
    return mix * z + (1.0f - mix) * y4;
}

float soft_clip(float x) {
    const float m = std::fabs(x);
    if (!(m > knee)) return x;
    const float e = m - knee;
    return std::copysign(std::min(knee + headroom * e / (e + headroom), ceiling), x);
}

}  // namespace quorvane::media
