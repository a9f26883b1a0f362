#pragma once
// What the user is doing, for the shared activity: the program in the foreground window when
// there is one worth naming, else the best known program running (a game before a tool, a tool
// before a player, a player before a chat program or browser).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::activity {

struct DetectedActivity {
    std::string text;  // "Playing Minecraft"
    std::string icon;  // usually one emoji
    bool operator==(const DetectedActivity&) const = default;
};

//! A table match and how strongly it speaks for what the user does (0..127).
struct ScoredActivity {
    DetectedActivity activity;
    std::uint8_t score = 0;
};

//! A program's name or path as the tables match it: lower-cased, without ".exe", ".bin" or
//! ".app" endings and without its folders.
std::string process_key(std::string_view path_or_name);
//! The first table row that matches `key`: games, tools, players, then chat programs and browsers.
std::optional<ScoredActivity> classify_process(std::string_view key);
//! System and shell programs (and this client) that never count as an activity.
bool is_ignored_process(std::string_view key);
//! "Active in {name}" for a foreground program outside the tables, named after its key.
DetectedActivity generic_activity(std::string_view key);

//! The decision with its inputs given: the foreground program's executable path, when one is
//! known, and a source of the running programs' names, asked only when the foreground program
//! gives no answer.
std::optional<DetectedActivity> detect_from(const std::optional<std::string>& foreground_path,
                                            const std::function<std::vector<std::string>()>& running_names);

//! The decision on this desktop: the X11 foreground window's process, then every process.
std::optional<DetectedActivity> detect_activity();

}  // namespace quorvane::activity
