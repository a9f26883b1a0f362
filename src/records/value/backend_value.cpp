/*
 * Looks up keys in dynamic values and writes such values as debug text. debug_string starts with
 * an empty text, and put appends to it, calling itself for the items of arrays and objects. That
 * text also reaches callers as the error of an ErrorData reply, so a change of format shows
 * outside diagnostics.
 */
#include "records/value/backend_value.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorvane::api {

// A key that is present with a Null value gives a pointer to that Null, so it can be told apart
// from a missing key.
const BackendValue* BackendValue::find(std::string_view key) const {
    const auto* obj = as_object();
    if (!obj) return nullptr;
    auto it = obj->find(key);
    return it == obj->end() ? nullptr : &it->second;
}

namespace {

void put_float(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "NaN";
        return;
    }
    if (std::isinf(d)) {
        out += d < 0 ? "-inf" : "inf";
        return;
    }
    const double mag = std::fabs(d);
    // Zero is kept out of the exponent form, since it is below 1e-4 and would otherwise print as
    // "0e0" instead of "0.0".
    const bool exponent = d != 0 && (mag >= 1e16 || mag < 1e-4);
    char buf[64];
    auto fmt = exponent ? std::chars_format::scientific : std::chars_format::fixed;
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, fmt);
    std::string s(buf, end);
    if (exponent) {
        // "1.5e-05" / "1e+16" -> "1.5e-5" / "1e16"
        auto e = s.find('e');
        std::string mant = s.substr(0, e), ex = s.substr(e + 1);
        bool neg = !ex.empty() && ex[0] == '-';
        if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ex.erase(0, 1);
        // Drops leading zeros but keeps the last digit: "05" becomes "5", and "00" would become
        // "0", because the search then finds nothing and the minimum stops at size - 1.
        ex.erase(0, std::min(ex.find_first_not_of('0'), ex.size() - 1));
        s = mant + "e" + (neg ? "-" : "") + ex;
    } else if (s.find('.') == std::string::npos) {
        // Whole numbers get a fraction, so 2 prints as "2.0" and still looks like a float.
        s += ".0";
    }
    out += s;
}

void put_quoted(std::string& out, std::string_view s) {
    out += '"';
    // Bytes are read as unsigned so that those of multi-byte UTF-8 characters, 0x80 and up, pass
    // unchanged. As negative chars they would fall under the 0x20 test and be escaped.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\0': out += "\\0"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[12];
                    std::snprintf(buf, sizeof buf, "\\u{%x}", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void put(std::string& out, const BackendValue& v);

template <class Range, class Each>
void put_list(std::string& out, char open, char close, const Range& r, Each each) {
    out += open;
    bool first = true;
    for (const auto& item : r) {
        if (!first) out += ", ";
        first = false;
        each(item);
    }
    out += close;
}

void put(std::string& out, const BackendValue& v) {
    using K = BackendValue::Kind;
    // Indexed by kind, which is itself the variant's index, so this table, the Kind enum and the
    // variant's alternatives must keep the same order.
    static constexpr const char* names[] = {"Null",   "Int64", "Float64", "Boolean",
                                            "String", "Bytes", "Array",   "Object"};
    out += names[static_cast<int>(v.kind())];
    if (v.kind() == K::Null) return;
    out += '(';
    switch (v.kind()) {
        case K::Null: break;
        case K::Int64: out += std::to_string(*v.as_int64()); break;
        case K::Float64: put_float(out, *v.as_float64()); break;
        case K::Boolean: out += *v.as_bool() ? "true" : "false"; break;
        case K::String: put_quoted(out, *v.as_string()); break;
        case K::Bytes:
            // Bytes print as decimal numbers: 1 and 255 give Bytes([1, 255]).
            put_list(out, '[', ']', *v.as_bytes(), [&](std::uint8_t b) { out += std::to_string(b); });
            break;
        case K::Array:
            put_list(out, '[', ']', *v.as_array(), [&](const BackendValue& item) { put(out, item); });
            break;
        case K::Object:
            // The map is ordered, so equal objects give the same text whatever order their keys
            // were added in.
            put_list(out, '{', '}', *v.as_object(), [&](const auto& kv) {
                put_quoted(out, kv.first);
                out += ": ";
                put(out, kv.second);
            });
            break;
    }
    out += ')';
}

}  // namespace

std::string debug_string(const BackendValue& value) {
    std::string out;
    put(out, value);
    return out;
}

}  // namespace quorvane::api
