/*
 * Checks how an executable's path becomes the activity shown for a user. The path is first cut to
 * a lower-case key, and the key is then ignored, matched against a scored table, or turned into a
 * generic name. detect_from ties these together: a usable foreground program wins outright, and
 * otherwise the best score among the running programs does. Most tests feed it fixed names, while
 * the last two read the real process list and an X server started for the test.
 */
#include "platform/activity.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process_list.hpp"
#include "platform/process.hpp"
#include "util/env_guard.hpp"
#include "x_desktop.hpp"

namespace activity = quorvane::activity;
namespace platform = quorvane::platform;
using activity::DetectedActivity;

TEST(Activity, ProcessKeys) {
    // The two Tool rows fix the order in which endings come off: .exe, then .bin, then .app.
    // Tool.app.bin.exe therefore loses all three, while Tool.bin.exe.app loses only .app, because
    // .exe has had its turn by then. A backslash splits a path on this platform too, and
    // lower-casing reaches beyond ASCII.
    const std::pair<const char*, const char*> cases[] = {
        {R"(C:\Program Files\Spotify\Spotify.exe)", "spotify"},
        {"/usr/share/code/code", "code"},
        {"GAME.EXE.exe", "game"},
        {"Tool.app.bin.exe", "tool"},
        {"Tool.bin.exe.app", "tool.bin.exe"},
        {"/opt/ÉDITEUR/Éditeur.bin", "éditeur"},
        {"", ""},
    };
    for (const auto& [in, key] : cases) EXPECT_EQ(activity::process_key(in), key) << in;
}

TEST(Activity, ClassificationByTableOrderAndMatchRule) {
    // An empty text_and_score means the key must match no table entry.
    struct Case {
        const char* key;
        std::optional<std::pair<std::string, int>> text_and_score;
    };
    const Case cases[] = {
        {"spotify", std::pair{"Listening to Spotify", 60}},
        {"code", std::pair{"Active in Visual Studio Code", 70}},
        {"codeblocks", std::pair{"Active in Visual Studio Code", 70}},  // tools match by prefix
        {"mycode", std::nullopt},                                        // ... never inside
        {"minecraft-launcher", std::pair{"Playing Minecraft", 100}},
        {"prismminecraft", std::pair{"Playing Minecraft", 100}},         // games match inside
        {"steam", std::pair{"Playing Steam", 40}},
        {"javaw", std::pair{"Playing Java app", 40}},
        {"steamwebhelper", std::pair{"Playing Steam", 40}},
        {"firefox-esr", std::pair{"Watching Firefox", 20}},
        {"slack", std::pair{"Active in Slack", 20}},
        {"telegram-desktop", std::pair{"Active in Telegram", 20}},
        {"nvim", std::pair{"Active in Neovim", 70}},
        {"vlc", std::pair{"Listening to VLC", 60}},
        {"gedit", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto match = activity::classify_process(c.key);
        // Presence is compared first and ends the test on a mismatch, so past the next line both
        // sides hold a value and can be dereferenced.
        ASSERT_EQ(match.has_value(), c.text_and_score.has_value()) << c.key;
        if (!match) continue;
        EXPECT_EQ(match->activity.text, c.text_and_score->first) << c.key;
        EXPECT_EQ(match->score, c.text_and_score->second) << c.key;
    }
    EXPECT_EQ(activity::classify_process("spotify")->activity.icon, "🎧");
    EXPECT_EQ(activity::classify_process("code")->activity.icon, "💙");
}

TEST(Activity, IgnoredProcesses) {
    // The capitalised Quorvane shows that the check ignores case by itself, without relying on
    // process_key having run first.
    for (const char* key : {"quorvane", "cmd", "explorer", "svchost", "windows terminal", "Quorvane", "systemd"})
        EXPECT_TRUE(activity::is_ignored_process(key)) << key;
    for (const char* key : {"spotify", "code", "bash"}) EXPECT_FALSE(activity::is_ignored_process(key)) << key;
}

TEST(Activity, ForegroundProgramDecidesWhenItCan) {
    // Steam stands before Minecraft here, so a result of Minecraft comes from its score, 100
    // against 40, and not from its place in the list.
    const std::vector<std::string> running = {"/usr/games/steam", "/opt/minecraft/minecraft", "/usr/bin/firefox"};
    struct Case {
        std::optional<std::string> foreground;
        std::optional<DetectedActivity> expected;
    };
    // A program in no table is named from its key: my_tool-x64 loses its digits, separators become
    // spaces and each word gets a capital, giving My Tool X with the icon M. With 64 nothing is
    // left for the name, yet the icon is still the key's first character; a key of separators
    // alone falls back to the computer icon.
    const Case cases[] = {
        {R"(C:\Program Files\Spotify\Spotify.exe)", DetectedActivity{"Listening to Spotify", "🎧"}},
        {"/usr/bin/firefox", DetectedActivity{"Watching Firefox", "🦊"}},  // a browser before a game
        {"/home/u/bin/my_tool-x64.exe", DetectedActivity{"Active in My Tool X", "M"}},
        {"64.exe", DetectedActivity{"Active in ", "6"}},
        {"/opt/--__.bin", DetectedActivity{"Active in ", "💻"}},
        {"/usr/bin/émacs-gtk", DetectedActivity{"Active in Émacs Gtk", "É"}},
        {"/usr/bin/straße.x", DetectedActivity{"Active in Straße X", "S"}},
        // Ignored, unknown or absent foreground programs leave it to the scan: Minecraft beats Steam.
        {"/opt/Quorvane/quorvane", DetectedActivity{"Playing Minecraft", "⛏️"}},
        {"cmd.exe", DetectedActivity{"Playing Minecraft", "⛏️"}},
        {"", DetectedActivity{"Playing Minecraft", "⛏️"}},
        {std::nullopt, DetectedActivity{"Playing Minecraft", "⛏️"}},
    };
    for (const auto& c : cases) {
        const auto got = activity::detect_from(c.foreground, [&] { return running; });
        EXPECT_EQ(got, c.expected) << c.foreground.value_or("(none)");
    }
}

TEST(Activity, ScanKeepsTheFirstOfEqualScoresAndNamesNoUnknownProgram) {
    // Passing no foreground program leaves the decision to the scan alone.
    auto scan = [](std::vector<std::string> names) { return activity::detect_from(std::nullopt, [&] { return names; }); };
    // Chrome and Slack both score 20, so swapping them swaps the result; the later of two equals
    // never replaces the earlier.
    EXPECT_EQ(scan({"chrome", "slack"}), (DetectedActivity{"Watching Chrome", "🌐"}));
    EXPECT_EQ(scan({"slack", "chrome"}), (DetectedActivity{"Active in Slack", "💬"}));
    EXPECT_EQ(scan({"steam", "javaw"}), (DetectedActivity{"Playing Steam", "🎮"}));
    EXPECT_EQ(scan({"chrome", "code", "vlc"}), (DetectedActivity{"Active in Visual Studio Code", "💙"}));
    // gedit gets no generic name here, as it would in the foreground: a scan reports table matches
    // only.
    EXPECT_EQ(scan({"cmd", "gedit", "", "quorvane-minecraft"}), std::nullopt);  // ignored by its prefix
    EXPECT_EQ(scan({}), std::nullopt);
}

TEST(Activity, ForegroundIsAskedOnlyWhenNeeded) {
    int scans = 0;
    // The names come through a callable, so counting its calls shows whether the process list was
    // read at all.
    auto names = [&] {
        ++scans;
        return std::vector<std::string>{"spotify"};
    };
    EXPECT_EQ(activity::detect_from("/usr/bin/code", names)->text, "Active in Visual Studio Code");
    EXPECT_EQ(scans, 0);
    // bash is in no table but is not ignored either, so its generic name settles the matter
    // without a scan. Only the ignored cmd below causes one.
    EXPECT_EQ(activity::detect_from("/usr/bin/bash", names)->text, "Active in Bash");
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(activity::detect_from("/usr/bin/cmd", names)->text, "Listening to Spotify");
    EXPECT_EQ(scans, 1);
}

TEST(ProcessList, ReadsThisMachinesProcesses) {
    const auto self = std::filesystem::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(platform::process_executable(::getpid()), self);
    EXPECT_EQ(platform::process_executable(0), std::nullopt);
    const auto names = platform::running_process_names();
    // Searching for the whole path shows that the list holds full executable paths, not bare
    // names.
    EXPECT_NE(std::find(names.begin(), names.end(), self), names.end());
    // Without a display there is no foreground window; the whole decision still answers.
    EnvGuard no_display("DISPLAY", nullptr);
    EXPECT_EQ(platform::foreground_process(), std::nullopt);
    (void)activity::detect_activity();
}

using quorvane::testing::XServer;

TEST(ProcessList, ForegroundWindowOfAnX11Desktop) {
    XServer x;
    ASSERT_TRUE(x.started());
    // Declared after the server, so the guard is destroyed before it.
    EnvGuard display("DISPLAY", x.display().c_str());
    // No active window yet: the scan decides.
    EXPECT_EQ(platform::foreground_process(), std::nullopt);
    x.activate_window_of(std::nullopt);  // a window that names no process
    EXPECT_EQ(platform::foreground_process(), std::nullopt);
    x.activate_window_of(static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(platform::foreground_process(), ::getpid());
    // This test program is in no table: it is named after its own file.
    const auto key = activity::process_key(std::filesystem::read_symlink("/proc/self/exe").string());
    // Runs the whole chain on live data: active window, process id, executable path, key, then the
    // generic name.
    EXPECT_EQ(activity::detect_activity(), activity::generic_activity(key));
}
