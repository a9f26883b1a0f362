// Realtime frames: one text message as the socket reads it, decoded by the frame table and
// published to two receivers that each take a copy. Nothing may throw or crash, and what is
// published is what was decoded.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "net/realtime/ws_frame.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto frame = api::read_realtime_frame(text);

    runtime::Broadcast<api::RealtimeFrame> events(ws::realtime_capacity);
    auto first = events.subscribe();
    auto second = events.subscribe();
    ws::parse_frame(events, text);
    for (auto* rx : {&first, &second}) {
        auto got = rx->try_recv();
        if (got.has_value() != frame.has_value()) std::abort();
        if (got && std::get<api::RealtimeFrame>(*got) != *frame) std::abort();
    }
    return 0;
}
