#include "records/value/json_readers.hpp"

#include <array>
#include <limits>
#include <utility>

#include "records/value/file_url.hpp"
#include "records/value/rest_json.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

std::span<const RestValue> items_of(const RestValue& array) {
    const auto& items = array.get_ref<const RestValue::array_t&>();
    return {items.data(), items.size()};
}

//! A number, or a String that parses completely as a float.
std::optional<double> number_or_numeric_text(const RestValue& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return parse_float(v.get_ref<const std::string&>());
    return std::nullopt;
}

double first_number(const RestValue& obj, Keys keys) {
    for (auto key : keys)
        if (const auto* v = rest_member(obj, key))
            if (auto n = number_or_numeric_text(*v)) return *n;
    return 0;
}

double seconds_to_ms(double x) { return round_half_away(x * 1000); }

//! Crockford base-32 digit value, or -1 outside the alphabet (I, L, O and U are not in it).
int crockford_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    static constexpr std::string_view letters = "ABCDEFGHJKMNPQRSTVWXYZ";
    auto pos = letters.find(c);
    return pos == std::string_view::npos ? -1 : 10 + static_cast<int>(pos);
}

//! The millisecond time in the first ten characters of a ULID, when it is a plausible moment.
double ulid_time_ms(std::string_view id) {
    if (id.size() < 10) return 0;
    std::int64_t t = 0;
    for (char c : id.substr(0, 10)) {
        int d = crockford_digit(c);
        if (d < 0) return 0;
        t = t * 32 + d;
    }
    return t >= 1'000'000'000'000 && t <= 10'000'000'000'000 ? static_cast<double>(t) : 0;
}

}  // namespace

const RestValue* rest_member(const RestValue& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it == value.end() ? nullptr : &*it;
}

const RestValue* rest_path(const RestValue& value, std::string_view path) {
    const RestValue* at = &value;
    for (;;) {
        auto dot = path.find('.');
        at = rest_member(*at, path.substr(0, dot));
        if (!at || dot == std::string_view::npos) return at;
        path.remove_prefix(dot + 1);
    }
}

std::string value_get_string(const RestValue& obj, std::string_view key) {
    const auto* v = rest_member(obj, key);
    return v && v->is_string() ? v->get<std::string>() : std::string{};
}

std::string json_first_string(const RestValue& obj, Keys keys) {
    for (auto key : keys)
        if (const auto* v = rest_member(obj, key); v && v->is_string()) return v->get<std::string>();
    return {};
}

std::string json_first_str(const RestValue& obj, Keys keys) {
    for (auto key : keys)
        if (const auto* v = rest_member(obj, key); v && v->is_string() && !v->get_ref<const std::string&>().empty())
            return v->get<std::string>();
    return {};
}

bool json_first_bool(const RestValue& obj, Keys keys, bool fallback) {
    for (auto key : keys)
        if (const auto* v = rest_member(obj, key); v && v->is_boolean()) return v->get<bool>();
    return fallback;
}

double json_first_number(const RestValue& obj, Keys keys) { return first_number(obj, keys); }

double json_first_number_strict(const RestValue& obj, Keys keys) {
    for (auto key : keys)
        if (const auto* v = rest_member(obj, key); v && v->is_number()) return v->get<double>();
    return 0;
}

double json_first_unix_time_ms(const RestValue& obj, Keys keys) {
    double x = first_number(obj, keys);
    return x > 1e9 && x < 1e11 ? seconds_to_ms(x) : x;
}

double json_first_time_ms(const RestValue& obj, Keys keys) {
    double x = first_number(obj, keys);
    return x > 0 && x < 1e11 ? seconds_to_ms(x) : x;
}

std::string json_path_text(const RestValue& value, Keys paths) {
    for (auto path : paths) {
        const auto* v = rest_path(value, path);
        if (!v) continue;
        if (v->is_string()) return v->get<std::string>();
        if (v->is_number()) return v->dump();
    }
    return {};
}

double json_path_number(const RestValue& value, Keys paths) {
    for (auto path : paths)
        if (const auto* v = rest_path(value, path))
            if (auto n = number_or_numeric_text(*v)) return *n;
    return 0;
}

bool json_path_bool(const RestValue& value, Keys paths) {
    for (auto path : paths) {
        const auto* v = rest_path(value, path);
        if (!v) continue;
        if (v->is_boolean()) return v->get<bool>();
        if (v->is_number_unsigned()) {
            auto u = v->get<std::uint64_t>();
            return u <= std::uint64_t{std::numeric_limits<std::int64_t>::max()} && u != 0;
        }
        if (v->is_number_integer()) return v->get<std::int64_t>() != 0;
        if (v->is_number_float()) return false;
    }
    return false;
}

std::span<const RestValue> json_first_array(const RestValue& value, Keys keys) {
    if (value.is_array()) return items_of(value);
    for (auto key : keys)
        if (const auto* v = rest_member(value, key); v && v->is_array()) return items_of(*v);
    return {};
}

std::vector<RestValue> json_first_array_clone(const RestValue& value, Keys keys) {
    auto items = json_first_array(value, keys);
    return {items.begin(), items.end()};
}

std::span<const RestValue> json_array_at(const RestValue& value, std::string_view key) {
    if (const auto* v = rest_member(value, key); v && v->is_array()) return items_of(*v);
    if (value.is_array()) return items_of(value);
    return {};
}

std::span<const RestValue> rest_list_items(const RestValue& reply) {
    return json_first_array(reply, {"sessions", "items", "data"});
}

bool json_favorite_flag(const RestValue& entry) {
    const auto* meta = rest_member(entry, "meta");
    const RestValue& holder = meta && meta->is_object() ? *meta : entry;
    return json_first_bool(holder, {"favorite"}, false);
}

double json_timestamp_ms(const RestValue& entry) {
    double x = json_path_number(entry, {"sent_at", "created_at", "createdAt", "sentAt", "timestamp", "created_at_ms"});
    if (x > 0) return x < 1e11 ? seconds_to_ms(x) : x;
    auto id = json_path_text(entry, {"id", "message_id"});
    return ulid_time_ms(text::trim(id));
}

std::string rest_file_url(std::string_view base_url, const RestValue& entry, Keys url_keys, Keys storage_keys) {
    if (auto url = json_path_text(entry, url_keys); !url.empty()) return url;
    if (auto key = json_path_text(entry, storage_keys); !key.empty()) return file_url(base_url, key);
    return {};
}

std::string reply_error_text(std::string_view body) {
    if (auto json = parse_rest_json(body))
        if (const auto* error = rest_member(*json, "error"); error && error->is_string()) return error->get<std::string>();
    auto whole = text::from_utf8_lossy(body);
    auto trimmed = text::trim(whole);
    return trimmed.empty() ? "request failed" : std::string(trimmed);
}

std::string_view image_mime_for_name(std::string_view name) {
    auto dot = name.rfind('.');
    auto ext = text::ascii_lower(dot == std::string_view::npos ? name : name.substr(dot + 1));
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> types{{
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
    }};
    for (const auto& [e, mime] : types)
        if (e == ext) return mime;
    return "application/octet-stream";
}

std::optional<GroupKeyPackage> newest_key_package(const RestValue& reply) {
    std::span<const RestValue> candidates;
    if (const auto* packages = rest_member(reply, "packages"); packages && packages->is_array())
        candidates = items_of(*packages);
    else if (reply.is_array())
        candidates = items_of(reply);
    else if (reply.is_object() && !packages)
        candidates = {&reply, 1};

    std::optional<GroupKeyPackage> chosen;
    for (const auto& c : candidates) {
        GroupKeyPackage p;
        const auto* epoch = rest_member(c, "epoch");
        p.epoch = epoch && epoch->is_number() ? saturating_i64(epoch->get<double>()) : 0;
        p.sealed_key = json_first_string(c, {"sealed_key", "sealedKey"});
        p.eph_public_key = json_first_string(c, {"eph_public_key", "ephPublicKey"});
        if (p.sealed_key.empty() || p.eph_public_key.empty()) continue;
        if (!chosen || p.epoch > chosen->epoch) chosen = std::move(p);
    }
    return chosen;
}

}  // namespace quorvane::api
