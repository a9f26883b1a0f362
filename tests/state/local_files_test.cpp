// The files of the data folder as the window sees them: a settings entry of the wrong type costs
// that entry alone, a file that cannot be read is kept aside and said, a save that fails is said.
#include "state/update/reduce.hpp"

#include "crypto/stores/local_settings.hpp"
#include "loop_harness.hpp"
#include "util/raw_file.hpp"
#include "fixtures/loop/toasts.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fs = std::filesystem;
using quorvane::testing::LoopHarness;

namespace {

LoopHarness::Options with_files(std::string settings) {
    LoopHarness::Options options;
    options.prepare = [settings = std::move(settings)](const fs::path& data_dir) {
        write_raw(data_dir / "settings.json", settings);
    };
    return options;
}

std::vector<fs::path> kept_aside(const fs::path& data_dir, std::string_view name) {
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(data_dir))
        if (entry.path().filename().string().starts_with(std::string(name) + ".unreadable-")) kept.push_back(entry.path());
    return kept;
}

}  // namespace

// A scale written as text once reset every setting, and the next save made it permanent:
// disappearing-message timers were switched off.
TEST(LocalFiles, ASettingOfTheWrongTypeCostsThatSettingAlone) {
    LoopHarness h(with_files(R"({"ui_scale": "big", "share_activity": false, "chat_ttl_seconds": {"c1": 3600}})"));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return s.settings.ui_scale == 1.0f && !s.settings.share_activity && s.settings.chat_ttl_seconds.at("c1") == 3600;
    }));
    h.post(q::SettingsMsg{msg::SetUiScale{1.2f}});
    // Written by a job, whose result is a step of its own.
    std::optional<q::crypto::PersistedSettings> saved;
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) {
        saved = q::crypto::parse_settings(read_raw(h.data_dir() / "settings.json"));
        return saved && saved->ui_scale == 1.2f;
    }));
    EXPECT_EQ(saved->chat_ttl_seconds.at("c1"), 3600);
    EXPECT_EQ(saved->share_activity, false);
    EXPECT_EQ(saved->ui_scale, 1.2f);
}

TEST(LocalFiles, AnUnreadableSettingsFileIsKeptAsideAndSaid) {
    const std::string broken = R"({"chat_ttl_seconds": {"c1": 3600}, )";
    LoopHarness h(with_files(broken));
    // The file is read before the loop starts, so the copy is already there.
    const auto kept = kept_aside(h.data_dir(), "settings.json");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(read_raw(kept[0]), broken);
    // Waited for rather than read once: a toast lasts only a few seconds.
    const std::string said =
        "Could not read settings.json: it was kept as " + kept[0].filename().string() + " and a new one is started.";
    EXPECT_TRUE(h.wait_for([&](const q::AppState& s) { return q::testing::shown_toast(s) == said; }))
        << h.read([](const q::AppState& s) { return q::testing::shown_toast(s).value_or("(none)"); });
}

TEST(LocalFiles, FailedSavesAreSaid) {
    LoopHarness h;
    fs::create_directories(h.data_dir() / "settings.json.tmp");  // a folder where the writer's file goes
    h.post(q::SettingsMsg{msg::SetUiScale{1.2f}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) && q::testing::shown_toast(s)->starts_with("Could not save settings: ");
    }));

    fs::create_directories(h.data_dir() / "panel_prefs.txt.tmp");
    h.post(q::WindowMsg{msg::BeginPanelResize{0}});
    h.post(q::WindowMsg{msg::MovePanelResize{260}});
    h.post(q::WindowMsg{msg::MovePanelResize{300}});
    h.post(q::WindowMsg{msg::EndPanelResize{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) && q::testing::shown_toast(s)->starts_with("Could not save the panel widths: ");
    }));
}
