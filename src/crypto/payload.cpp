#include "crypto/payload.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include <emmintrin.h>

#include "crypto/base64.hpp"
#include "crypto/payload_view.hpp"
#include "crypto/primitives.hpp"
#include "crypto/strict_json.hpp"

namespace quorvane::crypto {

namespace {

// The filler is at least this long, so even a payload that already ends on a bucket carries
// 144 random bits and two equal texts never give equal plaintexts.
constexpr std::size_t min_filler = 24;

constexpr std::string_view filler_alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

//! `length` random characters of the base64 alphabet; a length divisible by four is itself the
//! standard base64 of random bytes.
std::string random_filler(std::size_t length) {
    Bytes bytes = random_bytes(length);
    std::string out(length, 'A');
    for (std::size_t i = 0; i < length; ++i) out[i] = filler_alphabet[bytes[i] & 0x3F];
    return out;
}

}  // namespace

std::string encode_payload(const MessagePayload& payload) {
    std::string out = "{\"text\":" + json_quote(payload.text);
    auto member = [&](std::string_view key, const std::optional<std::string>& value) {
        if (!value) return;
        out += ",\"";
        out += key;
        out += "\":";
        out += json_quote(*value);
    };
    member("att_key", payload.att_key);
    member("att_nonce", payload.att_nonce);
    if (payload.sent_at) out += ",\"sent_at\":" + std::to_string(*payload.sent_at);
    member("copy_id", payload.copy_id);
    if (payload.seen_at) out += ",\"seen_at\":" + std::to_string(*payload.seen_at);
    member("seen_mark", payload.seen_mark);
    member("pad", payload.pad);
    if (payload.v) out += ",\"v\":" + std::to_string(*payload.v);
    out += '}';
    return out;
}

std::string text_mark(std::string_view text) {
    return short_hash_hex(as_bytes(text));
}

std::string new_copy_id(std::int64_t written_ms, std::size_t n, std::string_view text) {
    return "out-" + std::to_string(written_ms) + "-" + std::to_string(n) + "-" + text_mark(text);
}

std::optional<std::string_view> copy_mark(std::string_view copy_id) {
    constexpr std::size_t digits = 16;
    if (copy_id.size() <= digits || copy_id[copy_id.size() - digits - 1] != '-') return std::nullopt;
    const std::string_view mark = copy_id.substr(copy_id.size() - digits);
    if (!std::ranges::all_of(mark, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
        return std::nullopt;
    return mark;
}

std::size_t padding_bucket(std::size_t length) {
    for (std::size_t bucket : {64, 128, 256, 512, 1024, 2048, 4096, 8192})
        if (length <= bucket) return bucket;
    return (length + 4095) / 4096 * 4096;
}

std::string encode_payload_padded(const MessagePayload& payload) {
    MessagePayload padded = payload;
    padded.v = 2;
    padded.pad = std::string();
    // The filler's characters need no escaping, so each one adds exactly one byte.
    const std::size_t bare = encode_payload(padded).size();
    const std::size_t filler = padding_bucket(bare + min_filler) - bare;
    padded.pad = random_filler(filler);
    return encode_payload(padded);
}

namespace {

// Reads a payload in one pass without building a document: every page decodes fifty of them.
// The rules are those of the stores' strict reader: one JSON value, no member name twice in
// any object, and the known members of the right types.
class PayloadReader final : public nlohmann::json_sax<Json> {
public:
    std::optional<MessagePayload> result() {
        if (bad_ || !has_text_) return std::nullopt;
        return std::move(out_);
    }

    bool null() override { return scalar(Kind::Null); }
    bool boolean(bool) override { return scalar(Kind::Other); }
    bool number_integer(number_integer_t v) override {
        if (auto* time = time_member(); time && v >= 0) *time = v;
        return number(v >= 0 && v <= 255, v);
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (auto* time = time_member(); time && v <= static_cast<number_unsigned_t>(INT64_MAX))
            *time = static_cast<std::int64_t>(v);
        return number(v <= 255, static_cast<std::int64_t>(v));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(Kind::Other); }
    bool string(string_t& v) override {
        if (!top_member()) return scalar(Kind::Other);
        std::optional<std::string>* field = optional_field();
        if (key_ == "text") {
            out_.text = std::move(v);
            has_text_ = true;
        } else if (field) {
            if (key_ != "pad") *field = std::move(v);
        } else if (key_ == "copy_id") {
            out_.copy_id = std::move(v);
        } else if (key_ == "seen_mark") {
            out_.seen_mark = std::move(v);
        } else if (key_ == "v") {
            bad_ = true;
        }
        return !bad_;
    }
    bool binary(binary_t&) override { return scalar(Kind::Other); }
    bool start_object(std::size_t) override {
        if (depth_ == 0) {
            is_object_ = true;
        } else if (top_member() && known_key()) {
            bad_ = true;
        }
        ++depth_;
        keys_.emplace_back();
        return !bad_;
    }
    bool key(string_t& k) override {
        auto& seen = keys_.back();
        if (std::find(seen.begin(), seen.end(), k) != seen.end()) return bad_ = true, false;
        seen.push_back(k);
        if (depth_ == 1) key_ = k;
        return true;
    }
    bool end_object() override {
        --depth_;
        keys_.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth_ == 0 || (top_member() && known_key())) bad_ = true;
        ++depth_;
        keys_.emplace_back();
        return !bad_;
    }
    bool end_array() override { return end_object(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        bad_ = true;
        return false;
    }

private:
    enum class Kind { Null, Other };
    bool top_member() const { return depth_ == 1 && is_object_; }
    // The written and seen times are taken only as whole numbers, the copy's id only as a string;
    // any other value is ignored, as by a reader that does not know the member.
    std::optional<std::int64_t>* time_member() {
        if (!top_member()) return nullptr;
        if (key_ == "sent_at") return &out_.sent_at;
        if (key_ == "seen_at") return &out_.seen_at;
        return nullptr;
    }
    bool known_key() const { return key_ == "text" || key_ == "v" || optional_field() != nullptr; }
    std::optional<std::string>* optional_field() {
        if (key_ == "att_key") return &out_.att_key;
        if (key_ == "att_nonce") return &out_.att_nonce;
        if (key_ == "pad") return &pad_;
        return nullptr;
    }
    const std::optional<std::string>* optional_field() const { return const_cast<PayloadReader*>(this)->optional_field(); }
    bool scalar(Kind kind) {
        if (depth_ == 0) return bad_ = true, false;  // the document must be an object
        if (!top_member()) return true;
        // Absent (null) is allowed for every member but the text; nothing else for known ones.
        if (key_ == "text" || (known_key() && kind != Kind::Null)) bad_ = true;
        return !bad_;
    }
    bool number(bool fits_v, std::int64_t v) {
        if (!top_member() || key_ != "v") return scalar(Kind::Other);
        if (!fits_v) return bad_ = true, false;
        out_.v = static_cast<std::uint8_t>(v);
        return true;
    }

    MessagePayload out_;
    std::optional<std::string> pad_;
    std::string key_;
    std::vector<std::vector<std::string>> keys_;
    int depth_ = 0;
    bool is_object_ = false;
    bool has_text_ = false;
    bool bad_ = false;
};

}  // namespace

namespace {

//! The first byte from `i` that is a quote, backslash or control character (or the end), sixteen
//! at a time: the padding's filler is most of a payload and needs no look at single bytes. The
//! last bytes of a document of sixteen or more are looked at in the sixteen that end it, the
//! bytes already passed masked off. The top bits of the bytes passed go to `high`.
std::size_t skip_plain_bytes(std::string_view s, std::size_t i, std::uint64_t& high) {
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
    // The stops and top bits of the sixteen bytes at `at`, the first `skip` of them left out.
    const auto look = [&](std::size_t at, unsigned skip) -> std::optional<std::size_t> {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
        const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                          _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
        const unsigned kept = 0xFFFFu << skip;
        const auto stops = static_cast<unsigned>(_mm_movemask_epi8(stop)) & kept;
        const auto tops = static_cast<unsigned>(_mm_movemask_epi8(v)) & kept;
        if (stops != 0) {
            const unsigned before = static_cast<unsigned>(__builtin_ctz(stops));
            high |= (tops & ((1u << before) - 1)) != 0 ? 0x80 : 0;
            return at + before;
        }
        high |= tops != 0 ? 0x80 : 0;
        return std::nullopt;
    };
    for (; i + 16 <= s.size(); i += 16)
        if (auto stop = look(i, 0)) return *stop;
    if (i < s.size() && s.size() >= 16) {
        const std::size_t at = s.size() - 16;
        return look(at, static_cast<unsigned>(i - at)).value_or(s.size());
    }
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\' || c < 0x20) return i;
        high |= c;
    }
    return i;
}

//! The string that starts after the quote at `i - 1`, when it is plain (no escape, no control
//! character); `i` then stands past its closing quote.
std::optional<std::string_view> plain_string_at(std::string_view s, std::size_t& i, std::uint64_t& high) {
    const std::size_t start = i;
    i = skip_plain_bytes(s, i, high);
    if (i >= s.size() || s[i] != '"') return std::nullopt;
    return s.substr(start, i++ - start);
}

//! A `v` of one to three digits without a leading zero, up to 255; `i` then stands past it.
std::optional<std::uint8_t> small_number_at(std::string_view s, std::size_t& i) {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    const std::string_view digits = s.substr(start, i - start);
    if (digits.empty() || digits.size() > 3 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
    int v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    if (v > 255) return std::nullopt;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

// The shape every client writes (known members, plain strings, a small `v`) read by hand; it
// answers only for documents it fully understands and leaves everything else to the reader
// above, which decides. So it can only ever accept what that reader accepts.
bool read_plain_payload(std::string_view s, PayloadView& out) {
    out = PayloadView{};
    std::size_t i = 0;
    // The top bits of every string byte: the rest of the document is ASCII where it is
    // accepted, so plain ASCII strings need no separate UTF-8 check.
    std::uint64_t high = 0;
    auto skip_ws = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    };
    auto plain_string = [&]() -> std::optional<std::string_view> {
        if (i >= s.size() || s[i] != '"') return std::nullopt;
        ++i;
        return plain_string_at(s, i, high);
    };
    enum Member : unsigned { Text, AttKey, AttNonce, Pad, V, CopyId, SeenMark };
    // Only these names are taken, so each is matched in place with its quotes instead of being
    // read as a string and looked up: any other key, escaped or not, matches none.
    static constexpr std::string_view quoted_names[] = {"\"text\"", "\"att_key\"", "\"att_nonce\"", "\"pad\"",
                                                        "\"v\"",    "\"copy_id\"",  "\"seen_mark\""};
    const auto member_name = [&] {
        const std::string_view rest = s.substr(i);
        for (unsigned which = 0; which < std::size(quoted_names); ++which) {
            if (rest.starts_with(quoted_names[which])) {
                i += quoted_names[which].size();
                return which;
            }
        }
        return static_cast<unsigned>(std::size(quoted_names));
    };
    unsigned seen = 0;
    skip_ws();
    if (i >= s.size() || s[i++] != '{') return false;
    for (;;) {
        skip_ws();
        const unsigned which = member_name();
        skip_ws();
        if (which == std::size(quoted_names) || i >= s.size() || s[i++] != ':') return false;
        skip_ws();
        if (seen & (1u << which)) return false;
        seen |= 1u << which;
        if (which == V) {
            out.v = small_number_at(s, i);
            if (!out.v) return false;
        } else {
            auto value = plain_string();
            if (!value) return false;
            if (which == Text) out.text = *value;
            if (which == AttKey) out.att_key = *value;
            if (which == AttNonce) out.att_nonce = *value;
            if (which == CopyId) out.copy_id = *value;
            if (which == SeenMark) out.seen_mark = *value;
        }
        skip_ws();
        if (i >= s.size()) return false;
        if (s[i] == '}') break;
        if (s[i++] != ',') return false;
    }
    ++i;
    skip_ws();
    if (i != s.size() || !(seen & (1u << Text))) return false;
    return (high & 0x8080808080808080ULL) == 0 || valid_utf8(s);
}

std::optional<PayloadView> read_plain_payload(std::string_view text) {
    std::optional<PayloadView> out(std::in_place);
    if (!read_plain_payload(text, *out)) out.reset();
    return out;
}

std::optional<MessagePayload> decode_payload(std::string_view text) {
    if (auto common = read_plain_payload(text)) {
        auto copy = [](std::optional<std::string_view> v) { return v ? std::optional<std::string>(*v) : std::nullopt; };
        return MessagePayload{.text = std::string(common->text),
                              .att_key = copy(common->att_key),
                              .att_nonce = copy(common->att_nonce),
                              .copy_id = copy(common->copy_id),
                              .seen_mark = copy(common->seen_mark),
                              .v = common->v};
    }
    PayloadReader reader;
    if (!Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true))
        return std::nullopt;
    return reader.result();
}

}  // namespace quorvane::crypto
