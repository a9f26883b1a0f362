#pragma once
// The conversions between a device's own sample format and the f32 samples the audio chain
// works on, both ways.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio_input.hpp"

namespace quorvane::media {

//! The lowest device rate the chains run at; the stream threads raise lower rates to it.
inline constexpr std::uint32_t lowest_device_rate = 8000;

//! Input side: one device sample as f32 (I16 x / 32767, I32 x · 2⁻³¹, U16 (x / 65535) · 2 − 1).
float i16_to_f32(std::int16_t x);
float i32_to_f32(std::int32_t x);
float u16_to_f32(std::uint16_t x);

//! Output side: an f32 sample in the device's format, clamped to −1…1 first (NaN gives the
//! format's zero).
std::int16_t f32_to_i16(float s);
std::int32_t f32_to_i32(float s);
std::uint16_t f32_to_u16(float s);

//! Whether the audio chain takes or gives this format (I16, I32, U16, F32, F64).
bool is_chain_format(platform::SampleFormat format);

//! Bytes of one sample in `format`; 0 for the formats the chain does not take.
std::size_t sample_bytes(platform::SampleFormat format);

//! Converts a block of input samples into `out` (replacing its contents, keeping its capacity).
//! Formats the chain does not take, and a trailing partial sample, give nothing.
void input_block_to_f32(platform::SampleFormat format, std::span<const std::byte> block, std::vector<float>& out);

//! Writes `s` as one sample in `format` at `at` (which holds at least sample_bytes(format)).
void write_output_sample(platform::SampleFormat format, float s, std::byte* at);

}  // namespace quorvane::media
