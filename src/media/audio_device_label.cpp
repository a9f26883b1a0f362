/*
 * Builds a label by slicing the device name at its CARD= and ,DEV= marks and looking up the plugin
 * before the colon in a table. Names without a card are matched whole against a short list, or
 * come back unchanged. "surround51:CARD=PCH,DEV=3" reads "PCH (5.1 surround), device 3".
 */
#include "media/audio_device_label.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <utility>

namespace quorvane::media {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Whole names that read better spelled out.
constexpr std::array<Pair, 4> fixed_labels{{
    {"jack", "JACK"},
    {"pulse", "PulseAudio"},
    {"default", "Default"},
    {"pipewire", "PipeWire"},
}};

constexpr std::array<Pair, 11> plugin_suffixes{{
    {"", ""},
    {"default", ""},
    {"sysdefault", ""},
    {"hw", " (direct hardware)"},
    {"plughw", " (hardware)"},
    {"dmix", " (shared)"},
    {"dsnoop", " (shared)"},
    {"front", " (stereo)"},
    {"surround40", " (4.0 surround)"},
    {"surround51", " (5.1 surround)"},
    {"surround71", " (7.1 surround)"},
}};

// An unsigned 32-bit decimal with an optional leading plus; nothing for anything else.
std::optional<std::uint32_t> device_number(std::string_view text) {
    // from_chars takes no plus sign, so one is dropped here; a second one still fails.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text must be the number: "0,SUBDEV=1" stops early and "4294967296" overflows, and
    // both give nothing.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

std::string plugin_suffix(std::string_view plugin) {
    for (const auto& [name, suffix] : plugin_suffixes) {
        if (name == plugin) return std::string(suffix);
    }
    // A plugin outside the table is shown by its raw name: "usb" gives " (usb)".
    return " (" + std::string(plugin) + ")";
}

}  // namespace

std::string audio_device_label(std::string_view name) {
    constexpr std::string_view card_key = ":CARD=";
    constexpr std::string_view bare_key = "CARD=";
    std::string_view rest;
    if (const auto at = name.find(card_key); at != std::string_view::npos) {
        rest = name.substr(at + card_key.size());
    } else if (name.starts_with(bare_key)) {
        rest = name.substr(bare_key.size());
    } else {
        for (const auto& [raw, label] : fixed_labels) {
            if (raw == name) return std::string(label);
        }
        return std::string(name);
    }
    std::string_view card = rest;
    std::optional<std::uint32_t> number;
    if (const auto at = rest.find(",DEV="); at != std::string_view::npos) {
        card = rest.substr(0, at);
        number = device_number(rest.substr(at + 5));
    }
    const auto colon = name.find(':');
    // A bare "CARD=PCH" has no colon, so its label is just "PCH".
    const std::string suffix = colon == std::string_view::npos ? std::string() : plugin_suffix(name.substr(0, colon));
    std::string label = std::string(card) + suffix;
    // Device 0 and an unreadable number both go unmentioned, so different names can share a label;
    // a label cannot serve as a key for its device.
    if (number && *number != 0) label += ", device " + std::to_string(*number);
    return label;
}

}  // namespace quorvane::media
