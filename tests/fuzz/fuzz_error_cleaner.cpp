// The error cleaner and the refusal reader in front of it: any text, as a server or the transport
// might word it. Nothing may crash, and a cleaned text is never empty.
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
    return 0;
}
