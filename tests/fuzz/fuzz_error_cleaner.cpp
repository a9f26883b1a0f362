// The error cleaner and the failure readers in front of it: any text, as a server or the
// transport might word it. Nothing may crash, a cleaned text is never empty, and a failure that
// is no refusal keeps its text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "records/value/convex_parse.hpp"
#include "records/value/json_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane;
    const std::string_view raw(reinterpret_cast<const char*>(data), size);

    const std::string cleaned = convex_parse::clean_error(raw);
    if (cleaned.empty()) std::abort();

    (void)api::reply_error_text(raw);
    (void)api::error_has_status(raw, 404);
    auto outcome = api::rest_error_outcome(std::string(raw));
    if (!outcome && outcome.error() != raw) std::abort();  // a failure keeps its text unchanged
    if (outcome && outcome->kind != api::BackendReply::Kind::ErrorMessage) std::abort();
    return 0;
}
