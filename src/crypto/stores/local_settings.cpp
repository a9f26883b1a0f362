/*
 * Reads and writes three small files in the data folder, and the folder path is all that the
 * functions share. Settings text goes through a strict JSON parse and then key by key into a
 * record, and is written back by hand-built rendering that the same parser accepts. The session
 * token is stored sealed; reading it also takes a plain file and seals that on the way. Panel
 * widths are two decimals with a comma between them, clamped when loaded and not when saved.
 * Loading settings can move a bad file aside, so it has to come before a save that would write
 * over that file.
 */
#include "crypto/stores/local_settings.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "platform/data_dir.hpp"
#include "util/text.hpp"

namespace quorvane::crypto {

namespace {

using Json = nlohmann::json;

std::filesystem::path settings_path(const std::filesystem::path& data_dir) { return data_dir / "settings.json"; }
std::filesystem::path session_path(const std::filesystem::path& data_dir) { return data_dir / "session.txt"; }
std::filesystem::path panel_prefs_path(const std::filesystem::path& data_dir) { return data_dir / "panel_prefs.txt"; }

std::optional<std::string> read_utf8_file(const std::filesystem::path& path) {
    auto bytes = read_file(path);
    if (!bytes) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    if (!text::is_valid_utf8(text)) return std::nullopt;
    return text;
}

// The JSON reader takes the last of two equal keys silently; a settings file with a duplicate
// is as unusable as one with a syntax error, so the parse watches every object's keys.
std::optional<Json> parse_strict(std::string_view text) {
    // The reader skips a byte-order mark; the settings file must not have one.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    // One key set for each object still open, innermost last. The same name in two different
    // objects is therefore fine, while {"a":1,"a":2} fails its second insert and sets the flag.
    std::vector<std::set<std::string>> open_objects;
    bool duplicate = false;
    auto watch = [&](int depth, Json::parse_event_t event, Json& parsed) {
        (void)depth;
        switch (event) {
            case Json::parse_event_t::object_start: open_objects.emplace_back(); break;
            case Json::parse_event_t::object_end: open_objects.pop_back(); break;
            case Json::parse_event_t::key:
                if (!open_objects.back().insert(parsed.get<std::string>()).second) duplicate = true;
                break;
            default: break;
        }
        // Returning false would make the reader drop the value and carry on, so a duplicate is
        // only flagged here and the whole text is refused after the parse.
        return true;
    };
    // Without exceptions a syntax error comes back as a discarded value, which the next line turns
    // into none.
    Json value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
    if (value.is_discarded() || duplicate) return std::nullopt;
    return value;
}

// Thrown by the readers below for a value of the wrong type. It is caught for one item in read_map
// and for one key in parse_settings, so it never reaches a caller of parse_settings.
struct Reject {};

// Null is a valid "not set" and gives none without a Reject; json_text writes an unset value as
// null, so the two round-trip.
std::optional<std::string> read_text(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_string()) throw Reject{};
    return v.get<std::string>();
}

// Takes whole numbers too, because the rendering writes 1.0 as "1". Null is refused here, so a
// null item in a map is dropped, while read_float accepts null as unset.
float to_float(const Json& v) {
    if (!v.is_number()) throw Reject{};
    return static_cast<float>(v.get<double>());
}

std::optional<float> read_float(const Json& v) {
    if (v.is_null()) return std::nullopt;
    return to_float(v);
}

std::optional<bool> read_bool(const Json& v) {
    if (v.is_null()) return std::nullopt;
    if (!v.is_boolean()) throw Reject{};
    return v.get<bool>();
}

// The parser keeps non-negative integers as unsigned and negative ones as signed, hence two
// branches: -5 takes the first, 5 the second. 9223372036854775807 still fits; one more is refused,
// and so is 5.0, which is held as a floating-point number.
std::int64_t to_i64(const Json& v) {
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    throw Reject{};  // a fraction, an exponent or out of range
}

// An item of the wrong type is dropped alone.
template <class T, class Read>
std::unordered_map<std::string, T> read_map(const Json& v, Read read) {
    // Anything but an object, null included, rejects the whole map, and the setting keeps its
    // default.
    if (!v.is_object()) throw Reject{};
    std::unordered_map<std::string, T> out;
    for (const auto& [k, item] : v.items()) {
        try {
            out.emplace(k, read(item));
        } catch (const Reject&) {
        }
    }
    return out;
}

// With no precision given, to_chars writes the shortest digits that read back as the same float.
// 64 characters are enough even for fixed notation, where the largest float has 39 digits.
std::string float_text(float f, std::chars_format format) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f, format);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string json_float(std::optional<float> f) {
    // JSON has no infinity or NaN, and writing one would make the whole file unparseable at the
    // next start. As null it costs only that value.
    if (!f || !std::isfinite(*f)) return "null";
    return float_text(*f, std::chars_format::general);
}

// Going through the JSON library's dump adds the quotes and escapes, so a quote or backslash in a
// device name cannot break the file.
std::string json_text(const std::optional<std::string>& s) { return s ? Json(*s).dump() : "null"; }
std::string json_bool(std::optional<bool> b) { return b ? (*b ? "true" : "false") : "null"; }

// Renders a map as the value of a top-level member: items indented by four spaces, the closing
// brace by two. A single entry 7 with 0.5 gives a line holding "7": 0.5 between the braces.
// `render` must return valid JSON, as its text goes in unescaped.
template <class Map, class Render>
std::string json_map(const Map& map, Render render) {
    if (map.empty()) return "{}";
    std::string out = "{\n";
    bool first = true;
    for (const auto& [k, v] : map) {
        if (!first) out += ",\n";
        first = false;
        out += "    " + Json(k).dump() + ": " + render(v);
    }
    return out + "\n  }";
}

// A decimal number: optional sign, digits with an optional fraction and exponent. The
// standard reader would also take "inf" and "nan".
std::optional<float> parse_decimal(std::string_view piece) {
    // from_chars does not accept a leading plus, so it is removed first; a minus stays for
    // from_chars to read.
    if (piece.starts_with('+')) piece.remove_prefix(1);
    const std::string_view digits = piece.starts_with('-') ? piece.substr(1) : piece;
    // Looking at the first character after the sign is what keeps out "inf" and "nan". A NaN let
    // through would also pass unchanged through the clamp in load_panel_prefs.
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) {
        return std::nullopt;
    }
    float value = 0;
    auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    // The whole piece must be consumed: "12px" stops at the p and gives none, as does a value too
    // large for a float.
    if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PersistedSettings> parse_settings(std::string_view text) {
    auto json = parse_strict(text);
    if (!json || !json->is_object()) return std::nullopt;
    PersistedSettings s;
    // One value of the wrong type costs that setting alone, never the others.
    for (const auto& [key, v] : json->items()) {
        // The readers throw before the assignment happens, so a rejected key leaves its field at
        // the default. Unknown keys match no branch and are ignored; as rendering writes only
        // known members, the next save removes them.
        try {
            if (key == "input_device") s.input_device = read_text(v);
            else if (key == "output_device") s.output_device = read_text(v);
            else if (key == "noise_gate") s.noise_gate = read_float(v);
            else if (key == "ui_scale") s.ui_scale = read_float(v);
            else if (key == "renderer") s.renderer = read_text(v);
            else if (key == "voice_gains") s.voice_gains = read_map<float>(v, to_float);
            else if (key == "share_activity") s.share_activity = read_bool(v);
            else if (key == "e2ee_pad_messages") s.e2ee_pad_messages = read_bool(v);
            else if (key == "chat_ttl_seconds") s.chat_ttl_seconds = read_map<std::int64_t>(v, to_i64);
        } catch (const Reject&) {
        }
    }
    return s;
}

std::string render_settings(const PersistedSettings& s) {
    // The renderer is written only when the user chose one, so other files keep their layout.
    const std::pair<const char*, std::optional<std::string>> members[] = {
        {"input_device", json_text(s.input_device)},
        {"output_device", json_text(s.output_device)},
        {"noise_gate", json_float(s.noise_gate)},
        {"ui_scale", json_float(s.ui_scale)},
        {"renderer", s.renderer ? std::optional(json_text(s.renderer)) : std::nullopt},
        {"voice_gains", json_map(s.voice_gains, [](float g) { return json_float(g); })},
        {"share_activity", json_bool(s.share_activity)},
        {"e2ee_pad_messages", json_bool(s.e2ee_pad_messages)},
        {"chat_ttl_seconds", json_map(s.chat_ttl_seconds, [](std::int64_t n) { return std::to_string(n); })},
    };
    std::string out = "{\n";
    const char* separator = "";
    for (const auto& [key, value] : members) {
        // Only a member without any text is left out; an unset value of the others has the text
        // "null" and is written.
        if (!value) continue;
        out += separator + std::string("  \"") + key + "\": " + *value;
        separator = ",\n";
    }
    return out + "\n}";
}

PersistedSettings load_settings(const std::filesystem::path& data_dir, std::vector<std::string>* notices) {
    platform::make_folder_private(data_dir);
    const auto path = settings_path(data_dir);
    auto file = read_file(path);
    std::error_code ec;
    // Only a file that is not there gives silent defaults. symlink_status does not follow links,
    // so a link to a missing target counts as present and is set aside like any unreadable file.
    if (!file && !std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return {};
    const std::string text = file ? std::string(file->begin(), file->end()) : std::string();
    if (file && text::is_valid_utf8(text))
        if (auto settings = parse_settings(text)) return std::move(*settings);
    // The next save would make the defaults permanent: the unreadable file is kept aside first.
    auto aside = set_aside_unreadable(path);
    if (notices) notices->push_back(aside ? std::move(*aside) : std::move(aside.error()));
    return {};
}

std::expected<void, std::string> save_settings(const std::filesystem::path& data_dir, const PersistedSettings& settings) {
    // The renderer is chosen in the file by the user and read only at start-up, before the
    // window exists; the running client never holds it, so a save keeps what the file says.
    if (!settings.renderer) {
        // As a result, passing a record without a renderer cannot clear one already in the file.
        // When the file is missing or does not parse, there is nothing to carry over and the
        // record is written as it is.
        if (auto file = read_file(settings_path(data_dir))) {
            if (auto before = parse_settings(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
                before && before->renderer) {
                PersistedSettings kept = settings;
                kept.renderer = before->renderer;
                return write_file_atomic(settings_path(data_dir), render_settings(kept));
            }
        }
    }
    return write_file_atomic(settings_path(data_dir), render_settings(settings));
}

SavedSession read_saved_session(const std::filesystem::path& data_dir) {
    const auto path = session_path(data_dir);
    auto stored = read_file(path);
    if (!stored) return {};
    // Decided before the bytes are moved out of `stored`, and needed again at the end to choose
    // whether to seal the file.
    const bool plain = !is_protected_blob(*stored);
    std::optional<Bytes> bytes;
    if (plain) {
        bytes = std::move(*stored);
    } else if (auto opened = open_protected_content(*stored)) {
        bytes = std::move(*opened);
    } else if (std::string notice = keyring_notice(opened.error()); !notice.empty()) {
        // Its key cannot be had now: the sign-in is there, to be opened once it can.
        return {std::nullopt, std::move(notice)};
    }
    // Reached without bytes when opening failed for a reason that has no notice; the result is
    // then the same as for no file.
    if (!bytes) return {};
    const std::string content(bytes->begin(), bytes->end());
    if (!text::is_valid_utf8(content)) return {};
    const std::string_view token = text::trim(content);
    if (token.empty()) return {};
    // A sign-in an older install left in clear is sealed now, in a folder only this user may
    // open, as a new sign-in is saved; should sealing fail, the file is at least this user's alone.
    if (plain) {
        // The token is returned whether or not the steps below succeed, so errors here are dropped
        // and a failed sealing is tried again at the next read.
        std::error_code ec;
        std::filesystem::permissions(data_dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
        if (!save_session_file(data_dir, token))
            std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::replace, ec);
    }
    return {std::string(token), std::nullopt};
}

std::optional<std::string> load_session_file(const std::filesystem::path& data_dir) {
    return read_saved_session(data_dir).token;
}

// The token is written as given; trimming happens on reading.
std::expected<void, std::string> save_session_file(const std::filesystem::path& data_dir, std::string_view token) {
    return write_protected_file(session_path(data_dir),
                                std::span(reinterpret_cast<const std::uint8_t*>(token.data()), token.size()));
}

void delete_session_file(const std::filesystem::path& data_dir) {
    std::error_code ec;
    // The error code keeps remove from throwing; a missing file and a failed removal are both
    // passed over in silence.
    std::filesystem::remove(session_path(data_dir), ec);
}

// Both widths must read or both fall back to the defaults. "240,200,9" gives 240 and 200, as text
// after a second comma is ignored; "240, 200" gives the defaults, because only the outer spaces
// are trimmed.
PanelWidths parse_panel_prefs(std::string_view text) {
    const std::string_view trimmed = text::trim(text);
    const auto comma = trimmed.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string_view rest = trimmed.substr(comma + 1);
    const auto first = parse_decimal(trimmed.substr(0, comma));
    const auto second = parse_decimal(rest.substr(0, rest.find(',')));
    if (!first || !second) return {};
    return {*first, *second};
}

std::string render_panel_prefs(float sidebar_width, float members_width) {
    // Fixed notation never produces an exponent, and the digits use a point in every locale, so
    // the comma can only be the separator.
    return float_text(sidebar_width, std::chars_format::fixed) + "," +
           float_text(members_width, std::chars_format::fixed);
}

PanelWidths load_panel_prefs(const std::filesystem::path& data_dir) {
    auto text = read_utf8_file(panel_prefs_path(data_dir));
    if (!text) return {};
    // Text that does not parse yields default widths here, and these pass through the same clamp.
    const PanelWidths read = parse_panel_prefs(*text);
    return {std::clamp(read.sidebar, sidebar_min_width, sidebar_max_width),
            std::clamp(read.members, members_min_width, members_max_width)};
}

std::expected<void, std::string> save_panel_prefs(const std::filesystem::path& data_dir, float sidebar_width,
                                                  float members_width) {
    return write_file_atomic(panel_prefs_path(data_dir), render_panel_prefs(sidebar_width, members_width));
}

}  // namespace quorvane::crypto
