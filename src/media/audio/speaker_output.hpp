#pragma once
// The playback end of calls and voice channels: one sample per output frame at the device rate,
// read from the 24 kHz speaker buffer with a fractional step and Catmull–Rom interpolation, then
// smoothed by a low-pass chain, lowered slightly and soft-clipped; silence while deafened. A block
// of the device takes what it needs of the buffer at once, under one lock.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/audio/filters.hpp"
#include "media/audio/speaker_buffer.hpp"
#include "platform/audio_input.hpp"

namespace quorvane::media {

class SpeakerOutput {
public:
    //! `channels` of 0 counts as 1; a device rate below 8000 Hz counts as 8000.
    SpeakerOutput(std::shared_ptr<SpeakerBuffer> buffer, std::shared_ptr<const std::atomic<bool>> deafen,
                  unsigned channels, std::uint32_t device_rate);

    //! The next output samples, one per device frame, within −0.98…0.98; 0 while deafened (the
    //! buffer still drains).
    void render(std::span<float> out);
    //! One sample of `render`.
    float next_sample();

    //! The output adapter: fills `block` (interleaved, in the device's own format) frame by
    //! frame, one sample per frame written to every channel; a final partial frame gets one too.
    //! Formats the chain does not give are filled with zero bytes.
    void fill(platform::SampleFormat format, std::span<std::byte> block);

    unsigned channels() const { return channels_; }

private:
    std::shared_ptr<SpeakerBuffer> buffer_;
    std::shared_ptr<const std::atomic<bool>> deafen_;
    unsigned channels_;
    LowPassChain low_pass_;
    float step_;
    float phase_ = 0.0f;
    float s0_ = 0.0f, s1_ = 0.0f, s2_ = 0.0f, s3_ = 0.0f;
    std::vector<float> taken_;  // this block's 24 kHz samples
    std::vector<float> frames_;  // the block of `fill`
};

//! The call speaker's stream error line on standard error.
void log_call_speaker_error(const std::string& error);

}  // namespace quorvane::media
