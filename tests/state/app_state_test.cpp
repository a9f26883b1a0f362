#include "state/app_state.hpp"

#include "app/app_loop.hpp"
#include "crypto/stores/local_settings.hpp"
#include "store_jobs.hpp"
#include "util/private_home.hpp"
#include "util/raw_file.hpp"

#include <gtest/gtest.h>

#include "state/status_lines.hpp"
#include "fixtures/loop/toasts.hpp"

#include <fstream>

namespace q = quorvane;
namespace fs = std::filesystem;

TEST(AppStateCreate, NoFilesGiveTheStartValues) {
    PrivateHome home;
    auto [s, first] = q::AppState::create("http://127.0.0.1:1");
    EXPECT_EQ(s.connection.api_url, "http://127.0.0.1:1");
    EXPECT_EQ(quorvane::status::server_text(s), "Connecting to server...");
    EXPECT_FALSE(s.connection.client);
    EXPECT_FALSE(s.connection.saved_session);
    EXPECT_FALSE(s.connection.session);
    EXPECT_EQ(s.panels.sidebar_width, 260.0f);
    EXPECT_EQ(s.panels.members_panel_width, 220.0f);
    EXPECT_EQ(s.panels.members_panel_pos, 220.0f);
    EXPECT_EQ(s.panels.members_panel_target, 220.0f);
    EXPECT_EQ(s.settings.ui_scale, 1.0f);
    EXPECT_EQ(s.settings.noise_gate->load(), 0.008f);
    EXPECT_TRUE(s.settings.share_activity);
    EXPECT_TRUE(s.settings.e2ee_pad_messages);
    EXPECT_FALSE(s.settings.input_device);
    EXPECT_FALSE(s.settings.output_device);
    EXPECT_EQ(s.window.window_request, q::WindowNone);
    EXPECT_TRUE(s.window.window_visible);
    EXPECT_FALSE(q::testing::shown_toast(s));
    EXPECT_FALSE(fs::exists(home.data_dir()));  // reading creates nothing

    // The first effect: the connect task for the URL, and the read of a saved sign-in.
    const auto* batch = std::get_if<std::vector<q::Effect>>(&first.kind);
    ASSERT_TRUE(batch);
    ASSERT_EQ(batch->size(), 2u);
    const auto* job = (*batch)[0].job();
    ASSERT_TRUE(job);
    const auto* connect = std::get_if<q::job::Connect>(&std::get<q::ConnectionJob>(*job));
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->api_url, "http://127.0.0.1:1");
    const auto* read = (*batch)[1].job();
    ASSERT_TRUE(read);
    EXPECT_TRUE(std::holds_alternative<q::job::LoadSavedSession>(std::get<q::CryptoJob>(*read)));
}

TEST(AppStateCreate, StoredFilesWithTheirFallbacks) {
    struct Case {
        const char* settings;
        const char* panels;
        const char* session;
        float ui_scale;
        float sidebar, members;
        std::optional<std::string> saved;
    } cases[] = {
        {R"({"ui_scale": 2.0})", "300,250", "tok\n", 1.4f, 300.0f, 250.0f, "tok"},
        {R"({"ui_scale": 0.5})", "300,abc", "  \n", 0.8f, 260.0f, 220.0f, std::nullopt},
        {R"({"ui_scale": "1.2"})", "50,900", "", 1.0f, 180.0f, 360.0f, std::nullopt},
        // Widths no drag could make would hide the rail and the side panel for good.
        {R"({})", "-300,5000", "", 1.0f, 180.0f, 360.0f, std::nullopt},
        {R"({})", "5000,-300", "", 1.0f, 420.0f, 180.0f, std::nullopt},
    };
    for (const auto& c : cases) {
        PrivateHome home;
        write_raw(home.data_dir() / "settings.json", c.settings);
        write_raw(home.data_dir() / "panel_prefs.txt", c.panels);
        write_raw(home.data_dir() / "session.txt", c.session);
        auto [s, first] = q::AppState::create("https://backend.example", q::app::read_start_files(home.data_dir()));
        EXPECT_EQ(s.settings.ui_scale, c.ui_scale) << c.settings;
        EXPECT_EQ(s.panels.sidebar_width, c.sidebar) << c.panels;
        EXPECT_EQ(s.panels.members_panel_width, c.members) << c.panels;
        EXPECT_EQ(s.panels.members_panel_pos, c.members) << c.panels;
        // The saved sign-in, a protected file, comes from the first effect's job.
        EXPECT_FALSE(s.connection.saved_session);
        const auto read = q::testing::run_store_jobs(first);
        ASSERT_EQ(read.size(), 1u);
        const auto& loaded = std::get<q::msg::SavedSessionLoaded>(std::get<q::ConnectionMsg>(read[0]));
        EXPECT_EQ(loaded.token, c.saved) << c.session;
    }
}

TEST(AppStateSettings, PersistWritesEveryField) {
    PrivateHome home;
    write_raw(home.data_dir() / "settings.json", R"({"ui_scale": 2.0})");
    auto [s, first] = q::AppState::create("https://backend.example", q::app::read_start_files(home.data_dir()));
    s.settings.voice_gains->gains["*"] = 2.5f;
    q::testing::run_store_jobs(s.persist_settings());
    const auto back = quorvane::crypto::load_settings(home.data_dir());
    EXPECT_EQ(back.ui_scale, 1.4f);
    EXPECT_EQ(back.noise_gate, 0.008f);
    EXPECT_EQ(back.share_activity, true);
    EXPECT_EQ(back.e2ee_pad_messages, true);
    EXPECT_EQ(back.voice_gains.at("*"), 2.5f);
    EXPECT_EQ(back.input_device, std::nullopt);
}

// A setting whose save failed (a full disk: here a folder where the file's new copy must go)
// shows what the file still holds, and the failure says so; a later save that goes through
// counts as what the file holds.
TEST(AppStateSettings, ASettingThatCouldNotBeSavedShowsItsStoredValueAgain) {
    PrivateHome home;
    write_raw(home.data_dir() / "settings.json", R"({"e2ee_pad_messages": true, "chat_ttl_seconds": {"c1": 3600}})");
    auto [s, first] = q::AppState::create("https://backend.example", q::app::read_start_files(home.data_dir()));
    s.local.data_dir = home.data_dir();
    fs::create_directories(home.data_dir() / "settings.json.tmp");

    s.settings.e2ee_pad_messages = false;
    s.settings.chat_ttl_seconds["c1"] = 86400;
    s.settings.noise_gate->store(0.3f);
    const auto gate = s.settings.noise_gate;
    q::testing::settle(s, s.persist_settings());
    EXPECT_TRUE(s.settings.e2ee_pad_messages);
    EXPECT_EQ(s.settings.chat_ttl_seconds.at("c1"), 3600);
    EXPECT_EQ(s.settings.noise_gate->load(), 0.008f);
    EXPECT_EQ(s.settings.noise_gate, gate);  // the audio threads' cell, not a new one
    ASSERT_TRUE(q::testing::shown_toast(s));
    EXPECT_EQ(q::testing::shown_toast(s)->rfind("Could not save settings: ", 0), 0u) << *q::testing::shown_toast(s);

    fs::remove(home.data_dir() / "settings.json.tmp");
    s.settings.e2ee_pad_messages = false;
    q::testing::settle(s, s.persist_settings());
    EXPECT_FALSE(s.settings.e2ee_pad_messages);
    EXPECT_EQ(s.settings.stored.e2ee_pad_messages, false);
    fs::create_directories(home.data_dir() / "settings.json.tmp");
    s.settings.e2ee_pad_messages = true;
    q::testing::settle(s, s.persist_settings());
    EXPECT_FALSE(s.settings.e2ee_pad_messages);
}

// Toasts take turns rather than replace each other: the one shown keeps its time, the
// important ones wait before the others, each group in the order it came, and a text shown or
// waiting is not queued twice (the one shown starts its time again).
TEST(Toast, ToastsTakeTurnsTheImportantOnesFirst) {
    q::AppState s;
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "first"));
    const auto first_at = s.toast.toast_at;
    const auto shown = s.toast.shown;
    s.now.mono += std::chrono::seconds(2);
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "first"));
    EXPECT_EQ(s.toast.toast_at, first_at + std::chrono::seconds(2));
    EXPECT_EQ(s.toast.shown, shown);
    s.set_toast(q::ToastCause::CopiedToClipboard);
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "Could not read a.json: it was kept as a.json.unreadable"), true);
    s.set_toast(q::ToastCause::ServerJoined);
    s.set_toast(q::ToastCause::CopiedToClipboard);
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "Could not save settings: disk full"), true);
    s.set_toast(q::ToastCause::ServerJoined, true);  // asked again as important: it moves up
    EXPECT_EQ(q::testing::shown_toast(s), "first");
    std::vector<std::string> seen;
    for (int turns = 0; q::testing::shown_toast(s) && turns < 10; ++turns) {
        seen.push_back(*q::testing::shown_toast(s));
        const auto before = s.toast.shown;
        s.next_toast();
        EXPECT_GT(s.toast.shown, before);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "Could not read a.json: it was kept as a.json.unreadable",
                                              "Could not save settings: disk full", "Joined server",
                                              "Copied to clipboard"}));
}

// A burst beyond what anyone could read loses its latest ordinary toasts, never an important one.
TEST(Toast, ABurstKeepsEveryImportantToast) {
    q::AppState s;
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "shown"));
    for (int i = 0; i < 6; ++i) s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "ordinary " + std::to_string(i)));
    for (int i = 0; i < 4; ++i) s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "important " + std::to_string(i)), true);
    std::vector<std::string> waiting;
    for (const auto& w : s.toast.waiting) waiting.push_back(q::status::toast_text(w.toast));
    EXPECT_EQ(waiting, (std::vector<std::string>{"important 0", "important 1", "important 2", "important 3",
                                                 "ordinary 0", "ordinary 1", "ordinary 2", "ordinary 3"}));
}
