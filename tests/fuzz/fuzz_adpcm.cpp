// The voice payload's decoder over any bytes: every packet of 4 to 964 bytes that starts with the
// magic byte decodes to two samples per data byte, anything else is refused, and nothing faults.
// The same bytes read as samples go through the encoder, whose packet decodes to its own track.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "media/audio/adpcm.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::media;
    const std::span<const std::uint8_t> bytes(data, size);

    const auto decoded = adpcm_decode(bytes);
    const bool ours = size >= adpcm_header_bytes && size <= adpcm_max_packet_bytes && data[0] == adpcm_magic;
    if (decoded.has_value() != ours) std::abort();
    if (decoded && decoded->size() != 2 * (size - adpcm_header_bytes)) std::abort();

    // Any state the header can hold, any samples.
    if (size < 3) return 0;
    AdpcmState state{.predictor = static_cast<std::int16_t>(data[0] | data[1] << 8), .step_index = data[2] % 89};
    std::vector<std::int16_t> samples((size - 3) / 2);
    if (!samples.empty()) std::memcpy(samples.data(), data + 3, samples.size() * sizeof(std::int16_t));
    const AdpcmState before = state;
    const auto packet = adpcm_encode(state, samples);
    if (packet.size() != adpcm_header_bytes + (samples.size() + 1) / 2) std::abort();
    if (state.predictor < -32768 || state.predictor > 32767 || state.step_index < 0 || state.step_index > 88) std::abort();
    if (packet.size() > adpcm_max_packet_bytes) return 0;
    const auto back = adpcm_decode(packet);
    if (!back) std::abort();
    if (samples.empty()) return 0;
    if ((*back)[samples.size() - 1] != state.predictor) std::abort();
    if (static_cast<std::int16_t>(packet[1] | packet[2] << 8) != before.predictor || packet[3] != before.step_index) std::abort();
    return 0;
}
