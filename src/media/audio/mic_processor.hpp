#pragma once
// The call microphone's chain, run in the input callback sample by sample: mono downmix, input
// gain, two 75 Hz high-pass stages, a noise gate driven by an envelope follower, automatic gain
// with two level trackers, a low-pass chain, a soft clipper, resampling to 24 kHz with dither,
// framing into 20 ms frames and ADPCM coding. Finished packets go on an unbounded channel, or
// to a sink called on the microphone's own thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "media/audio/adpcm.hpp"
#include "media/audio/filters.hpp"
#include "media/audio/sample_formats.hpp"
#include "platform/audio_input.hpp"
#include "runtime/sender.hpp"

namespace quorvane::media {

//! Where finished packets go; a closed channel drops them.
using PacketSender = runtime::Sender<std::vector<std::uint8_t>>;
//! Takes each finished packet on the microphone's thread; it must not block.
using PacketSink = std::function<void(std::vector<std::uint8_t>)>;

class MicProcessor {
public:
    //! `channels` of 0 counts as 1; a device rate below 8000 Hz counts as 8000. Rates other than
    //! 24 kHz are resampled to 24 kHz, upward as well as downward.
    MicProcessor(unsigned channels, std::uint32_t device_rate, std::shared_ptr<const std::atomic<bool>> mute,
                 std::shared_ptr<const std::atomic<float>> noise_gate, PacketSender packets);
    MicProcessor(unsigned channels, std::uint32_t device_rate, std::shared_ptr<const std::atomic<bool>> mute,
                 std::shared_ptr<const std::atomic<float>> noise_gate, PacketSink packets);

    //! One input callback's interleaved f32 samples. While muted the block is dropped and
    //! nothing changes.
    void process(std::span<const float> block);

    //! The input adapter: a block in the device's own format, converted to f32 (F32 without a
    //! copy where the block is aligned for it) and processed. Other formats are ignored.
    void process_input(platform::SampleFormat format, std::span<const std::byte> block);

    unsigned channels() const { return channels_; }
    //! The rate the chain runs at before resampling (the device rate, at least 8000).
    std::uint32_t rate() const { return rate_; }

private:
    float downmix(std::span<const float> frame) const;
    float shape(float x, float threshold);
    void resample(float out);
    float dither();

    std::vector<std::int16_t> frame_;
    std::shared_ptr<const std::atomic<bool>> mute_;
    std::shared_ptr<const std::atomic<float>> noise_gate_;
    PacketSink packets_;
    unsigned channels_;
    std::uint32_t rate_;
    AdpcmState coder_;
    HighPass high_pass_[2];
    LowPassChain low_pass_;
    float envelope_ = 0.0f;
    float gate_gain_ = 1.0f;
    float attack_;
    float release_;
    float phase_ = 0.0f;
    float step_;
    float previous_ = 0.0f;
    float fast_level_ = 0.02f;
    float slow_level_ = 0.01f;
    float agc_gain_ = 0.75f;
    std::uint32_t dither_state_ = 0x9E3779B9u;
    std::vector<float> scratch_;  // the converted block of formats other than F32
};

//! The call microphone's stream error line on standard error.
void log_call_microphone_error(const std::string& error);

}  // namespace quorvane::media
