#pragma once
// What the small settings files hold, as values: the state keeps them and hands them to the
// writers (crypto/stores/local_settings.hpp) without reaching the files itself.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvane::crypto {

struct PersistedSettings {
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    std::optional<float> noise_gate;
    std::optional<float> ui_scale;
    std::optional<std::string> renderer;  // "software" or "gpu": how the window draws; only start-up reads it
    std::unordered_map<std::string, float> voice_gains;
    std::optional<bool> share_activity;
    std::optional<bool> e2ee_pad_messages;
    std::unordered_map<std::string, std::int64_t> chat_ttl_seconds;
    bool operator==(const PersistedSettings&) const = default;
};

struct PanelWidths {
    float sidebar = 260.0f;
    float members = 220.0f;
    bool operator==(const PanelWidths&) const = default;
};
//! The widths a side panel keeps, dragged or read: outside them a panel hides the window's parts.
inline constexpr float sidebar_min_width = 180.0f, sidebar_max_width = 420.0f;
inline constexpr float members_min_width = 180.0f, members_max_width = 360.0f;

}  // namespace quorvane::crypto
