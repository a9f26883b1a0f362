#include "platform/activity.hpp"

#include <algorithm>
#include <array>

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "platform/process_list.hpp"
#include "util/text.hpp"

namespace quorvane::activity {
namespace {

struct Row {
    std::string_view key;
    std::string_view title;
    std::string_view icon;
};

enum class Match { EqualOrContains, EqualOrPrefix, Prefix };

struct Table {
    std::string_view verb;
    std::uint8_t score;
    Match match;
    const Row* rows;
    std::size_t count;
};

constexpr Row games[] = {
    {"minecraft", "Minecraft", "⛏️"},
    {"javaw", "Java app", "☕"},
    {"lunarclient", "Lunar Client", "🌙"},
    {"fortnite", "Fortnite", "🪂"},
    {"fortniteclient-win64-shipping", "Fortnite", "🪂"},
    {"valorant", "VALORANT", "🎯"},
    {"valorant-win64-shipping", "VALORANT", "🎯"},
    {"leagueclient", "League of Legends", "⚔️"},
    {"league of legends", "League of Legends", "⚔️"},
    {"cs2", "Counter-Strike 2", "🔫"},
    {"csgo", "CS:GO", "🔫"},
    {"dota2", "Dota 2", "🛡️"},
    {"gta5", "GTA V", "🚗"},
    {"gtav", "GTA V", "🚗"},
    {"r5apex", "Apex Legends", "🎖️"},
    {"rocketleague", "Rocket League", "⚽"},
    {"overwatch", "Overwatch", "🦸"},
    {"destiny2", "Destiny 2", "🌌"},
    {"wow", "World of Warcraft", "🐉"},
    {"robloxplayerbeta", "Roblox", "🧱"},
    {"roblox", "Roblox", "🧱"},
    {"osu", "osu!", "🎵"},
    {"terraria", "Terraria", "⛏️"},
    {"stardewvalley", "Stardew Valley", "🌾"},
    {"amongus", "Among Us", "👾"},
    {"steam", "Steam", "🎮"},
    {"epicgameslauncher", "Epic Games", "🎮"},
};
// Launchers and the Java runtime say less about the game than a game itself does.
constexpr std::array<std::string_view, 2> weak_games = {"javaw", "steam"};
constexpr std::uint8_t weak_game_score = 40;

constexpr Row tools[] = {
    {"rustrover", "RustRover", "🦀"},
    {"idea64", "IntelliJ IDEA", "💡"},
    {"idea", "IntelliJ IDEA", "💡"},
    {"webstorm", "WebStorm", "🌐"},
    {"pycharm", "PyCharm", "🐍"},
    {"clion", "CLion", "⚙️"},
    {"goland", "GoLand", "🐹"},
    {"phpstorm", "PhpStorm", "🐘"},
    {"rider", "Rider", "🏇"},
    {"datagrip", "DataGrip", "🗄️"},
    {"code", "Visual Studio Code", "💙"},
    {"cursor", "Cursor", "✨"},
    {"devenv", "Visual Studio", "🔷"},
    {"studio64", "Android Studio", "🤖"},
    {"sublime_text", "Sublime Text", "📝"},
    {"notepad++", "Notepad++", "📝"},
    {"zed", "Zed", "⚡"},
    {"nvim", "Neovim", "💚"},
    {"vim", "Vim", "💚"},
    {"blender", "Blender", "🎨"},
    {"figma", "Figma", "🎨"},
    {"photoshop", "Photoshop", "🖼️"},
    {"obs64", "OBS Studio", "📹"},
    {"obs", "OBS Studio", "📹"},
    {"unity", "Unity", "🕹️"},
    {"godot", "Godot", "🕹️"},
    {"unrealeditor", "Unreal Editor", "🕹️"},
    {"ue5editor", "Unreal Editor", "🕹️"},
    {"ue4editor", "Unreal Editor", "🕹️"},
};

constexpr Row players[] = {
    {"spotify", "Spotify", "🎧"},
    {"applemusic", "Apple Music", "🎧"},
    {"vlc", "VLC", "🎬"},
    {"foobar2000", "foobar2000", "🎵"},
};

constexpr Row chat_programs[] = {
    {"telegram", "Telegram", "💬"},
    {"slack", "Slack", "💬"},
    {"teams", "Microsoft Teams", "💼"},
    {"zoom", "Zoom", "📹"},
};
constexpr Row browsers[] = {
    {"chrome", "Chrome", "🌐"},
    {"msedge", "Edge", "🌐"},
    {"firefox", "Firefox", "🦊"},
    {"brave", "Brave", "🦁"},
    {"opera", "Opera", "🌐"},
};

// In the order they are tried; chat programs come before browsers, as one table would have them.
constexpr Table tables[] = {
    {"Playing ", 100, Match::EqualOrContains, games, std::size(games)},
    {"Active in ", 70, Match::EqualOrPrefix, tools, std::size(tools)},
    {"Listening to ", 60, Match::EqualOrContains, players, std::size(players)},
    {"Active in ", 20, Match::Prefix, chat_programs, std::size(chat_programs)},
    {"Watching ", 20, Match::Prefix, browsers, std::size(browsers)},
};

constexpr std::string_view ignored[] = {
    "system", "idle", "smss", "csrss", "wininit", "services", "lsass", "svchost", "fontdrvhost", "dwm",
    "conhost", "runtimebroker", "searchhost", "startmenuexperiencehost", "shellexperiencehost",
    "applicationframehost", "textinputhost", "securityhealthservice", "securityhealthsystray", "sihost",
    "taskhostw", "ctfmon", "explorer", "quorvane", "vendrel", "powershell", "pwsh", "cmd", "windows terminal",
    "windowsterminal", "openconsole", "dllhost", "wmiprvse", "searchindexer", "spoolsv", "registry",
    "memory compression", "systemsettings", "lockapp", "widgetservice", "widgets", "msedgewebview2",
    "crashpad_handler", "vmmem", "vmmemwsl",
};

bool matches(Match match, std::string_view key, std::string_view row) {
    switch (match) {
        case Match::EqualOrContains: return key.find(row) != std::string_view::npos;
        case Match::EqualOrPrefix:
        case Match::Prefix: return key.starts_with(row);
    }
    return false;
}

void strip_all(std::string& s, std::string_view suffix) {
    while (s.ends_with(suffix)) s.resize(s.size() - suffix.size());
}

std::string upper(char32_t c) {
    std::string out;
    icu::UnicodeString(static_cast<UChar32>(c)).toUpper(icu::Locale::getRoot()).toUTF8String(out);
    return out;
}

// "my tool x" gives "My Tool X": the first character of each word upper-cased, the rest kept.
std::string title_words(std::string_view name) {
    std::string out;
    std::size_t pos = 0;
    bool word_start = true;
    while (pos < name.size()) {
        const char32_t c = text::next_scalar(name, pos);
        if (text::is_white_space(c)) {
            word_start = true;
            continue;
        }
        if (word_start && !out.empty()) out += ' ';
        if (word_start) out += upper(c);
        else text::append_utf8(out, c);
        word_start = false;
    }
    return out;
}

}  // namespace

std::string process_key(std::string_view path_or_name) {
    std::string key = text::to_lower(path_or_name);
    strip_all(key, ".exe");
    strip_all(key, ".bin");
    strip_all(key, ".app");
    const auto slash = key.find_last_of("/\\");
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

std::optional<ScoredActivity> classify_process(std::string_view key) {
    for (const auto& table : tables) {
        for (std::size_t i = 0; i < table.count; ++i) {
            const Row& row = table.rows[i];
            if (!matches(table.match, key, row.key)) continue;
            std::uint8_t score = table.score;
            if (table.rows == games && std::ranges::find(weak_games, row.key) != weak_games.end())
                score = weak_game_score;
            return ScoredActivity{{std::string(table.verb) + std::string(row.title), std::string(row.icon)}, score};
        }
    }
    return std::nullopt;
}

bool is_ignored_process(std::string_view key) {
    const std::string lower = text::to_lower(key);
    return std::ranges::any_of(ignored, [&](std::string_view row) { return std::string_view(lower).starts_with(row); });
}

DetectedActivity generic_activity(std::string_view key) {
    std::string name(key);
    strip_all(name, "64");
    strip_all(name, "32");
    for (char& c : name)
        if (c == '-' || c == '.' || c == '_') c = ' ';
    std::string icon = "💻";
    for (std::size_t pos = 0; pos < key.size();) {
        const char32_t c = text::next_scalar(key, pos);
        if (u_isalnum(static_cast<UChar32>(c))) {
            icon = upper(c);
            break;
        }
    }
    return {"Active in " + title_words(name), icon};
}

std::optional<DetectedActivity> detect_from(const std::optional<std::string>& foreground_path,
                                            const std::function<std::vector<std::string>()>& running_names) {
    if (foreground_path && !foreground_path->empty()) {
        const std::string key = process_key(*foreground_path);
        if (!key.empty() && !is_ignored_process(key)) {
            if (auto match = classify_process(key)) return std::move(match->activity);
            return generic_activity(key);
        }
    }
    // No foreground program worth naming: the best known program among all of them; among equal
    // scores the first one listed.
    std::optional<ScoredActivity> best;
    for (const auto& name : running_names()) {
        if (name.empty()) continue;
        const std::string key = process_key(name);
        if (is_ignored_process(key)) continue;
        auto match = classify_process(key);
        if (match && (!best || match->score > best->score)) best = std::move(match);
    }
    if (!best) return std::nullopt;
    return std::move(best->activity);
}

std::optional<DetectedActivity> detect_activity() {
    std::optional<std::string> foreground;
    if (const auto pid = platform::foreground_process(); pid && *pid != 0) foreground = platform::process_executable(*pid);
    return detect_from(foreground, platform::running_process_names);
}

}  // namespace quorvane::activity
