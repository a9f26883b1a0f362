// A decrypted payload is a peer's text. Over any text: the in-place reader answers only for a
// payload that the JSON library reads with the same members, the full reader never crashes, and
// what it reads is written back and read again alike.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "crypto/payload.hpp"
#include "crypto/payload_view.hpp"

namespace {

using quorvane::crypto::PayloadView;

// An absent key gives nullopt, which compares equal to an empty optional view. A key that is
// present but not a string, null included, aborts.
std::optional<std::string> member(const nlohmann::json& doc, const char* key) {
    const auto it = doc.find(key);
    if (it == doc.end()) return std::nullopt;
    if (!it->is_string()) std::abort();
    return it->get<std::string>();
}

// Copies the view so that both sides of a comparison have one type. An absent member stays nullopt
// and so differs from a present empty string.
std::optional<std::string> owned(std::optional<std::string_view> view) {
    return view ? std::optional<std::string>(*view) : std::nullopt;
}

void check_in_place(std::string_view text, const PayloadView& plain) {
    // The false turns parse exceptions off, so malformed text comes back as a discarded value and
    // is caught on the next line.
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) std::abort();
    for (const auto& [key, value] : doc.items()) {
        const bool string_member = key == "text" || key == "att_key" || key == "att_nonce" || key == "pad" ||
                                   key == "copy_id" || key == "seen_mark";
        // The conditional binds looser than &&: the six named keys must hold strings, and any
        // other key must be "v" with an unsigned number, so an unknown member aborts.
        if (!(string_member ? value.is_string() : key == "v" && value.is_number_unsigned())) std::abort();
    }
    // Wrapping plain.text in an optional makes the member required: a document without "text"
    // gives nullopt and aborts.
    if (member(doc, "text") != std::optional<std::string>(plain.text)) std::abort();
    if (member(doc, "att_key") != owned(plain.att_key) || member(doc, "att_nonce") != owned(plain.att_nonce)) std::abort();
    if (member(doc, "copy_id") != owned(plain.copy_id)) std::abort();
    if (member(doc, "seen_mark") != owned(plain.seen_mark)) std::abort();
    // Absence becomes -1 on both sides, so one comparison covers presence and value.
    const int v = doc.contains("v") ? doc["v"].get<int>() : -1;
    if (v != (plain.v ? int(*plain.v) : -1)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorvane::crypto;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Only acceptance is checked; the in-place reader may refuse a text that the full reader below
    // still takes.
    if (const auto plain = read_plain_payload(text)) check_in_place(text, *plain);

    const auto payload = decode_payload(text);
    if (!payload) return 0;
    // The comparison is between decoded fields, not texts, so the written form may differ from the
    // input.
    const auto again = decode_payload(encode_payload(*payload));
    if (!again || again->text != payload->text || again->att_key != payload->att_key ||
        again->att_nonce != payload->att_nonce || again->sent_at != payload->sent_at || again->copy_id != payload->copy_id ||
        again->seen_at != payload->seen_at || again->seen_mark != payload->seen_mark || again->v != payload->v)
        std::abort();
    return 0;
}
