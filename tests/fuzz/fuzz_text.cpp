// The text module: trimming, case folding, scalar counts, lossy decoding and the numeric-text
// reader over any bytes. Nothing may crash, and the functions agree with each other.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/value/value_readers.hpp"
#include "util/text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string lossy = text::from_utf8_lossy(bytes);
    if (!text::is_valid_utf8(lossy)) std::abort();
    if (text::is_valid_utf8(bytes) != (lossy == bytes)) std::abort();
    if (text::scalar_count(bytes) != text::scalar_count(lossy)) std::abort();

    std::size_t scalars = 0;
    for (std::size_t pos = 0; pos < lossy.size(); ++scalars) {
        const std::size_t before = pos;
        std::string again;
        text::append_utf8(again, text::next_scalar(lossy, pos));
        if (pos <= before || again != lossy.substr(before, pos - before)) std::abort();
    }
    if (scalars != text::scalar_count(lossy)) std::abort();

    const auto trimmed = text::trim(bytes);
    if (text::trim(trimmed) != trimmed) std::abort();
    if (text::trim_end(text::trim_start(bytes)) != trimmed) std::abort();

    if (!text::is_valid_utf8(text::to_lower(lossy))) std::abort();
    const std::string ascii = text::ascii_lower(bytes);
    if (ascii.size() != bytes.size()) std::abort();

    if (auto number = api::parse_float(bytes)) {
        // A number text has no blanks and no letters but those of its exponent and its words.
        if (bytes.empty() || text::trim(bytes).size() != bytes.size()) std::abort();
        (void)text::fixed_decimal(*number, 1);
    }
    return 0;
}
