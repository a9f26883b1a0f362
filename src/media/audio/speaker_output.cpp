/*
 * Turns the 24 kHz speaker buffer into device-rate output. fill handles the device's byte format
 * and calls render, which counts the buffered samples the block will use, takes them at once, then
 * interpolates, filters and clips one value per frame. The phase, the last four samples and the
 * filter carry over between calls, so blocks join without a break and calls must not overlap.
 */
#include "media/audio/speaker_output.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "media/audio/adpcm.hpp"
#include "media/audio/sample_formats.hpp"

namespace quorvane::media {

namespace {

constexpr float speaker_output_gain = 0.95f;
constexpr float output_under_run_fade = 0.9f;

}  // namespace

SpeakerOutput::SpeakerOutput(std::shared_ptr<SpeakerBuffer> buffer, std::shared_ptr<const std::atomic<bool>> deafen,
                             unsigned channels, std::uint32_t device_rate)
    : buffer_(std::move(buffer)),
      deafen_(std::move(deafen)),
      channels_(std::max(channels, 1u)),
      low_pass_(std::max(device_rate, lowest_device_rate)),
      step_(static_cast<float>(voice_rate) / static_cast<float>(std::max(device_rate, lowest_device_rate))) {}

void SpeakerOutput::render(std::span<float> out) {
    // How many buffered samples this block steps over, taken in one go.
    std::size_t needed = 0;
    // A trial run on a copy of the phase. It repeats the float additions of the loop below, so
    // both count the same steps; a computed product could round differently and leave taken_ one
    // short. At 48 kHz the step is 0.5, so 960 frames need 480 samples.
    float phase = phase_;
    for (std::size_t i = 0; i < out.size(); ++i) {
        phase += step_;
        while (phase >= 1.0f) {
            phase -= 1.0f;
            ++needed;
        }
    }
    taken_.resize(needed);
    if (buffer_) {
        speaker_take_block(*buffer_, taken_);
    } else {
        // Without a buffer the last sample dies away by a tenth per step (1000, 900, 810). s3_
        // ends on the last value, so the next block carries on from it.
        float s = s3_;
        for (float& v : taken_) v = s *= output_under_run_fade;
    }
    const bool deafened = deafen_ && deafen_->load(std::memory_order_relaxed);
    std::size_t next = 0;
    for (float& o : out) {
        phase_ += step_;
        while (phase_ >= 1.0f) {
            phase_ -= 1.0f;
            s0_ = s1_;
            s1_ = s2_;
            s2_ = s3_;
            s3_ = taken_[next++];
        }
        // Catmull–Rom between s1 and s2.
        const float t = phase_;
        // Samples are in 16-bit units up to here, hence the division by 32767. At t = 0 the result
        // is s1_.
        const float v = 0.5f *
                        (2.0f * s1_ + (s2_ - s0_) * t + (2.0f * s0_ - 5.0f * s1_ + 4.0f * s2_ - s3_) * t * t +
                         (3.0f * s1_ - s0_ - 3.0f * s2_ + s3_) * t * t * t) /
                        32767.0f;
        const float shaped = soft_clip(low_pass_.run(v) * speaker_output_gain);
        // Deafened, everything above still runs, so playback resumes on current audio.
        o = deafened ? 0.0f : shaped;
    }
}

float SpeakerOutput::next_sample() {
    float v = 0.0f;
    render(std::span(&v, 1));
    return v;
}

void SpeakerOutput::fill(platform::SampleFormat format, std::span<std::byte> block) {
    const std::size_t width = sample_bytes(format);
    if (width == 0) {
        std::memset(block.data(), 0, block.size());
        return;
    }
    const std::size_t count = block.size() / width;
    // Rounded up so that a partial last frame has a value: 5 samples on 2 channels need 3 frames.
    frames_.resize((count + channels_ - 1) / channels_);
    render(frames_);
    for (std::size_t i = 0; i < count; ++i) write_output_sample(format, frames_[i / channels_], block.data() + i * width);
    std::memset(block.data() + count * width, 0, block.size() - count * width);
}

void log_call_speaker_error(const std::string& error) {
    const std::string line = "Quorvane call: speaker stream error: " + error + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace quorvane::media
