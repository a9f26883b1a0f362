/*
 * Makes sine tones and measures pitch, level and single components, so that a test can compare
 * what audio code puts out with what went in. The generators give float or 16-bit samples; the
 * readings take doubles, so samples pass through the conversion to unit scale first. Nothing here
 * keeps state, and a tone made in pieces stays continuous only if the caller passes the running
 * offset.
 */
#pragma once
// Test signals and their readings: tones in, pitch and level out.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

namespace quorvane::media::test {

// The offset is the index of the first sample: a second block of 480 made with offset 480
// continues the phase of the first.
inline std::vector<float> tone(double freq, double rate, std::size_t n, double amplitude, std::size_t offset = 0) {
    std::vector<float> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * freq *
                                                         static_cast<double>(i + offset) / rate));
    }
    return out;
}

inline std::vector<std::int16_t> tone16(double freq, double rate, std::size_t n, double amplitude) {
    std::vector<std::int16_t> out;
    // The amplitude must stay within 1.0, since the scaled value is cast to 16 bits without a
    // limit.
    for (const float v : tone(freq, rate, n, amplitude)) out.push_back(static_cast<std::int16_t>(std::lround(v * 32767.0f)));
    return out;
}

template <class T>
std::vector<double> as_unit(std::span<const T> samples) {
    std::vector<double> out;
    out.reserve(samples.size());
    // Divides by the same 32767 that the 16-bit tone is scaled with, so a round trip keeps the
    // amplitude apart from rounding.
    for (const T v : samples) out.push_back(std::is_integral_v<T> ? static_cast<double>(v) / 32767.0 : static_cast<double>(v));
    return out;
}

//! The frequency from upward zero crossings (with hysteresis against noise, interpolated).
inline double frequency(std::span<const double> x, double rate) {
    double peak = 0.0;
    for (const double v : x) peak = std::max(peak, std::fabs(v));
    // A crossing counts only after the signal has dipped below a tenth of its peak, so small
    // wiggles around zero are not taken for periods.
    const double arm = -0.1 * peak;
    bool armed = false;
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if (x[i] < arm) armed = true;
        if (armed && x[i - 1] < 0.0 && x[i] >= 0.0) {
            // The position between two samples: from -0.25 to 0.75 the line meets zero a quarter
            // of a sample after the first.
            const double at = static_cast<double>(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1]);
            if (first < 0.0) first = at;
            last = at;
            ++crossings;
            armed = false;
        }
    }
    if (crossings < 2) return 0.0;
    // N crossings enclose N - 1 periods: 11 crossings over 1000 samples at 48000 Hz give 480 Hz.
    return (crossings - 1) * rate / (last - first);
}

//! The amplitude of the component at `freq` (Hann-windowed Goertzel).
inline double amplitude_at(std::span<const double> x, double freq, double rate) {
    const double w = 2.0 * std::numbers::pi * freq / rate;
    double re = 0.0, im = 0.0, weights = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / n);
        re += x[i] * hann * std::cos(w * static_cast<double>(i));
        im -= x[i] * hann * std::sin(w * static_cast<double>(i));
        weights += hann;
    }
    // A real tone splits into two halves at plus and minus its frequency, hence the 2; dividing by
    // the summed weights undoes the window's loss.
    return 2.0 * std::hypot(re, im) / weights;
}

inline double rms(std::span<const double> x) {
    double sum = 0.0;
    for (const double v : x) sum += v * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

inline double peak(std::span<const double> x) {
    double p = 0.0;
    for (const double v : x) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace quorvane::media::test

namespace quorvane::media::test {

//! What the chains' low-pass stages (four at 10.5 kHz, two more at 9 kHz mixed in by a quarter)
//! leave of a tone at `freq`, worked out from the stages' transfer functions.
inline double low_pass_gain(double freq, double rate) {
    const double dt = 1.0 / rate;
    // The one-pole coefficient dt / (RC + dt), where RC is 1 / (2π · cutoff); at 48000 Hz a is
    // about 0.579 and b about 0.541.
    const double a = dt / (1.5157614e-5 + dt), b = dt / (1.7683882e-5 + dt);
    // This is the one-sample delay, hence the negative angle.
    const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * freq / rate);
    const std::complex<double> ha = a / (1.0 - (1.0 - a) * z), hb = b / (1.0 - (1.0 - b) * z);
    const std::complex<double> a4 = ha * ha * ha * ha;
    // The paths are added as complex numbers before taking the size, because their phases differ.
    // At 0 Hz the stages are 1 and so is the sum.
    return std::abs(0.75 * a4 + 0.25 * a4 * hb * hb);
}

}  // namespace quorvane::media::test
