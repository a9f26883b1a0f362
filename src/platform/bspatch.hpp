#pragma once
// Applies a patch in the classic bsdiff format ("BSDIFF40": a 32-byte header, then three bzip2
// streams of control triples, difference bytes and extra bytes) to the bytes of an old file.
// The patch comes from outside, so nothing in it is trusted: every length and every control
// triple is checked against the bytes it points at, and the output never grows past the cap.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace quorvane::platform {

//! The largest new file a patch may make: the size of a full download.
inline constexpr std::size_t bspatch_output_cap = std::size_t{256} * 1024 * 1024;

//! The new file's bytes, or why the patch was refused. Nothing larger than `max_output` is ever
//! allocated or written.
std::expected<std::vector<std::uint8_t>, std::string> apply_bspatch(std::span<const std::uint8_t> old_bytes,
                                                                    std::span<const std::uint8_t> patch,
                                                                    std::size_t max_output = bspatch_output_cap);

}  // namespace quorvane::platform
