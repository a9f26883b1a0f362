#pragma once
// The voice payload: 24 kHz mono 16-bit audio in 20 ms frames, each coded with IMA (DVI) ADPCM
// into one self-describing packet. The encoder keeps its state from packet to packet; the decoder
// restarts from every packet's header, so a lost packet never spoils the next one.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quorvane::media {

//! The voice streams' one sample rate.
inline constexpr std::uint32_t voice_rate = 24000;
//! Samples in one 20 ms frame, and the packet it becomes.
inline constexpr std::size_t adpcm_frame_samples = 480;
inline constexpr std::size_t adpcm_packet_bytes = 244;
//! Magic byte, predictor (i16 little-endian) and step index (one byte).
inline constexpr std::size_t adpcm_header_bytes = 4;
inline constexpr std::uint8_t adpcm_magic = 0xA7;
//! The longest packet the decoder takes: 1,920 samples.
inline constexpr std::size_t adpcm_max_packet_bytes = 964;
inline constexpr std::int32_t adpcm_max_step_index = 88;

//! The payload as both ends register it with the WebRTC stack.
inline constexpr std::string_view adpcm_mime_type = "audio/x-vendrel-adpcm";
inline constexpr std::uint32_t adpcm_clock_rate = voice_rate;
inline constexpr std::uint32_t adpcm_channels = 1;
inline constexpr std::uint8_t adpcm_payload_type = 111;

//! The running state of one outgoing stream: the values after the last coded sample.
struct AdpcmState {
    std::int32_t predictor = 0;   // always within −32768..32767
    std::int32_t step_index = 0;  // always within 0..88
};

//! Codes `samples` (normally one 480-sample frame) into one packet whose header holds the state
//! before them, and advances the state. Earlier sample in the low nibble.
std::vector<std::uint8_t> adpcm_encode(AdpcmState& state, std::span<const std::int16_t> samples);

//! The samples of one packet (two per data byte); none when the packet is not one of ours
//! (shorter than 4 or longer than 964 bytes, or another first byte).
std::optional<std::vector<std::int16_t>> adpcm_decode(std::span<const std::uint8_t> packet);

}  // namespace quorvane::media
