#include "media/audio/mic_processor.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "media/audio/sample_formats.hpp"

namespace quorvane::media {

namespace {

constexpr float input_gain = 0.65f;
constexpr float output_gain = 0.82f;

// Noise gate: closed at or below half the threshold, fully open from 1.6 times it.
constexpr float gate_closed_ratio = 0.5f;
constexpr float gate_open_ratio = 1.6f;

// Automatic gain: a fast tracker follows peaks, a slow one the average level; the gain aims at
// the smaller of the two wishes, falls quickly and rises slowly.
constexpr float fast_rise = 0.12f, fast_fall = 0.0002f, slow_step = 0.0015f;
constexpr float fast_aim = 0.18f, slow_aim = 0.055f, level_floor = 0.001f;
constexpr float lowest_gain = 0.15f, highest_gain = 1.9f;
constexpr float gain_fall = 0.018f, gain_rise = 0.00035f;

// Anything a device may hand over is finite and near ±1; the filters must never see infinity.
constexpr float input_limit = 1.0e6f;

//! Smoothing coefficient of a follower that settles over `ms` milliseconds at `rate`.
float follower_coefficient(float ms, std::uint32_t rate) {
    return 1.0f - std::exp(-1.0f / (ms * static_cast<float>(rate) / 1000.0f));
}

}  // namespace

MicProcessor::MicProcessor(unsigned channels, std::uint32_t device_rate, std::shared_ptr<const std::atomic<bool>> mute,
                           std::shared_ptr<const std::atomic<float>> noise_gate, PacketSender packets)
    : MicProcessor(channels, device_rate, std::move(mute), std::move(noise_gate),
                   PacketSink([tx = std::move(packets)](std::vector<std::uint8_t> p) { tx.send(std::move(p)); })) {}

MicProcessor::MicProcessor(unsigned channels, std::uint32_t device_rate, std::shared_ptr<const std::atomic<bool>> mute,
                           std::shared_ptr<const std::atomic<float>> noise_gate, PacketSink packets)
    : mute_(std::move(mute)),
      noise_gate_(std::move(noise_gate)),
      packets_(std::move(packets)),
      channels_(std::max(channels, 1u)),
      // Rates below 24 kHz run at their own rate and are resampled up: taken as 24 kHz they
      // would play fast and high.
      rate_(std::max(device_rate, lowest_device_rate)),
      low_pass_(rate_),
      attack_(follower_coefficient(3.0f, rate_)),
      release_(follower_coefficient(220.0f, rate_)),
      step_(static_cast<float>(voice_rate) / static_cast<float>(rate_)) {
    frame_.reserve(adpcm_frame_samples);
    for (HighPass& h : high_pass_) h.alpha = high_pass_coefficient(rc_75_hz, rate_);
}

float MicProcessor::downmix(std::span<const float> frame) const {
    float x = frame[0];
    if (frame.size() > 1) {
        float sum = 0.0f;
        float loudest = frame[0];
        for (const float s : frame) {
            sum += s;
            if (std::fabs(s) > std::fabs(loudest)) loudest = s;
        }
        const float mean = sum / static_cast<float>(frame.size());
        // One live channel beside silent ones keeps its level instead of being halved.
        x = std::fabs(mean) * 2.5f < std::fabs(loudest) ? loudest : mean;
    }
    if (!std::isfinite(x)) return 0.0f;
    return std::clamp(x, -input_limit, input_limit);
}

float MicProcessor::shape(float x, float threshold) {
    float y = high_pass_[1].run(high_pass_[0].run(x * input_gain));

    const float level = std::fabs(y);
    envelope_ += (envelope_ < level ? attack_ : release_) * (level - envelope_);
    float target = 1.0f;
    if (threshold > 0.0f) {
        const float r = envelope_ / threshold;
        if (r >= gate_open_ratio) {
            target = 1.0f;
        } else if (r <= gate_closed_ratio) {
            target = 0.0f;
        } else {
            target = std::clamp((r - gate_closed_ratio) / (gate_open_ratio - gate_closed_ratio), 0.0f, 1.0f);
        }
    }
    gate_gain_ += (gate_gain_ < target ? attack_ : release_) * (target - gate_gain_);
    y *= gate_gain_;

    const float magnitude = std::fabs(y);
    fast_level_ += (magnitude > fast_level_ ? fast_rise : fast_fall) * (magnitude - fast_level_);
    slow_level_ += slow_step * (magnitude - slow_level_);
    if (fast_level_ > level_floor) {
        const float wanted_fast = std::clamp(fast_aim / std::max(fast_level_, level_floor), lowest_gain, highest_gain);
        const float wanted_slow = std::clamp(slow_aim / std::max(slow_level_, level_floor), lowest_gain, highest_gain);
        const float wanted = std::min(wanted_fast, wanted_slow);
        agc_gain_ += (agc_gain_ > wanted ? gain_fall : gain_rise) * (wanted - agc_gain_);
    }
    y *= agc_gain_;

    return soft_clip(low_pass_.run(y) * output_gain);
}

float MicProcessor::dither() {
    const auto next = [this] {
        std::uint32_t x = dither_state_;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        dither_state_ = x;
        return static_cast<float>(x) * 0x1p-32f;
    };
    const float u1 = next();
    const float u2 = next();
    // Triangular, ±1.5 steps of the 16-bit scale.
    return (u1 - u2) * 1.5f / 32767.0f;
}

void MicProcessor::resample(float out) {
    phase_ += step_;
    while (phase_ >= 1.0f) {
        // Where between the previous and this sample the output instant falls.
        const float t = std::clamp((step_ - phase_ + 1.0f) / step_, 0.0f, 1.0f);
        phase_ -= 1.0f;
        const float v = std::clamp(previous_ + (out - previous_) * t + dither(), -1.0f, 1.0f) * 32767.0f;
        frame_.push_back(static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f)));
        if (frame_.size() == adpcm_frame_samples) {
            packets_(adpcm_encode(coder_, frame_));  // a closed channel drops it
            frame_.clear();
        }
    }
    previous_ = out;
}

void MicProcessor::process(std::span<const float> block) {
    if (mute_ && mute_->load(std::memory_order_relaxed)) return;
    const float threshold = noise_gate_ ? noise_gate_->load(std::memory_order_relaxed) : 0.0f;
    for (std::size_t at = 0; at < block.size(); at += channels_) {
        const auto frame = block.subspan(at, std::min<std::size_t>(channels_, block.size() - at));
        resample(shape(downmix(frame), threshold));
    }
}

void MicProcessor::process_input(platform::SampleFormat format, std::span<const std::byte> block) {
    if (mute_ && mute_->load(std::memory_order_relaxed)) return;
    if (format == platform::SampleFormat::F32 &&
        reinterpret_cast<std::uintptr_t>(block.data()) % alignof(float) == 0) {
        process(std::span<const float>(reinterpret_cast<const float*>(block.data()), block.size() / sizeof(float)));
        return;
    }
    input_block_to_f32(format, block, scratch_);
    process(scratch_);
}

void log_call_microphone_error(const std::string& error) {
    const std::string line = "Quorvane call: microphone stream error: " + error + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quorvane::media
