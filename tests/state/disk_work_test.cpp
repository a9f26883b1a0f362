// The data folder's disk and keyring work runs as jobs on the folder's own queue, never in a
// step: a queue held up (as by a keyring waiting for its unlock prompt) or a folder that cannot be
// written holds up no step, its results come back as messages of their own, and writes keep the
// order the steps asked for. Two clients in one process keep their files apart. Work that throws
// still ends its job, with the reason in its message.
#include "state/update/reduce.hpp"

#include "crypto/stores/local_settings.hpp"
#include "loop_harness.hpp"
#include "runtime/runtime.hpp"
#include "tasks/disk_work.hpp"
#include "tasks/run_task.hpp"
#include "two_friends.hpp"
#include "util/raw_file.hpp"
#include "fixtures/loop/toasts.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <stdexcept>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fs = std::filesystem;
using quorvane::testing::LoopHarness;

namespace {

// Holds the folder's disk queue until released, as a keyring waiting for its prompt would.
struct HeldDisk {
    std::shared_ptr<std::promise<void>> gate = std::make_shared<std::promise<void>>();
    explicit HeldDisk(LoopHarness& h) {
        auto folder = h.read([](const q::AppState& s) { return s.local; });
        folder.disk->submit([opened = gate->get_future().share()] { opened.wait(); });
    }
    void release() {
        if (gate) gate->set_value();
        gate.reset();
    }
    ~HeldDisk() { release(); }
};

// The kinds of the messages the loop reduced, in order: which of them were store results.
struct Seen {
    std::mutex mutex;
    std::vector<std::string> kinds;
    void add(const q::StateMsg& m) {
        std::string kind = "other";
        if (const auto* s = std::get_if<q::SettingsMsg>(&m); s && std::holds_alternative<msg::SetUiScale>(*s))
            kind = "SetUiScale";
        if (const auto* c = std::get_if<q::CryptoMsg>(&m); c && std::holds_alternative<msg::LocalFileSaved>(*c))
            kind = "LocalFileSaved";
        if (const auto* c = std::get_if<q::CryptoMsg>(&m); c && std::holds_alternative<msg::SettingsSaved>(*c))
            kind = "SettingsSaved";
        std::lock_guard lock(mutex);
        if (kind != "other") kinds.push_back(kind);
    }
    std::vector<std::string> get() {
        std::lock_guard lock(mutex);
        return kinds;
    }
};

std::optional<float> saved_scale(const fs::path& data_dir) {
    auto saved = q::crypto::parse_settings(read_raw(data_dir / "settings.json"));
    return saved ? saved->ui_scale : std::nullopt;
}

}  // namespace

TEST(DiskWork, AHeldDiskQueueHoldsUpNoStepAndTheWritesKeepTheirOrder) {
    auto seen = std::make_shared<Seen>();
    LoopHarness::Options o;
    o.on_message = [seen](const q::StateMsg& m) { seen->add(m); };
    LoopHarness h(o);
    ASSERT_TRUE(h.disk_settled());  // the start's read of the saved sign-in is done
    HeldDisk held(h);
    for (float scale : {1.1f, 1.2f, 1.3f}) h.post(q::SettingsMsg{msg::SetUiScale{scale}});
    // Every step ran and shows its value while nothing could be written.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.settings.ui_scale == 1.3f; }));
    h.post(q::WindowMsg{msg::BeginPanelResize{0}});
    h.post(q::WindowMsg{msg::MovePanelResize{100}});
    h.post(q::WindowMsg{msg::MovePanelResize{150}});
    h.post(q::WindowMsg{msg::EndPanelResize{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.panels.panel_drag == 2 && s.panels.sidebar_width == 310; }));
    EXPECT_FALSE(fs::exists(h.data_dir() / "settings.json"));
    EXPECT_FALSE(fs::exists(h.data_dir() / "panel_prefs.txt"));
    EXPECT_EQ(seen->get(), (std::vector<std::string>{"SetUiScale", "SetUiScale", "SetUiScale"}));

    held.release();
    ASSERT_TRUE(h.disk_settled());
    // Written in the order asked: the last scale stays.
    EXPECT_EQ(saved_scale(h.data_dir()), 1.3f);
    EXPECT_EQ(read_raw(h.data_dir() / "panel_prefs.txt"), "310,220");
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return seen->get().size() == 7; }));
    EXPECT_EQ(seen->get(), (std::vector<std::string>{"SetUiScale", "SetUiScale", "SetUiScale", "SettingsSaved",
                                                     "SettingsSaved", "SettingsSaved", "LocalFileSaved"}));
}

TEST(DiskWork, AFolderThatCannotBeWrittenIsSaidByTheJobsResultNotByTheStep) {
    auto seen = std::make_shared<Seen>();
    LoopHarness::Options o;
    o.on_message = [seen](const q::StateMsg& m) { seen->add(m); };
    LoopHarness h(o);
    ASSERT_TRUE(h.disk_settled());
    // The data folder is gone, and a plain file stands where it was.
    HeldDisk held(h);
    fs::remove_all(h.data_dir());
    write_raw(h.data_dir(), "not a folder");
    h.post(q::SettingsMsg{msg::SetUiScale{1.2f}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.settings.ui_scale == 1.2f; }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return q::testing::shown_toast(s).has_value(); }));
    held.release();
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) && q::testing::shown_toast(s)->starts_with("Could not save settings: ");
    }));
    EXPECT_EQ(seen->get(), (std::vector<std::string>{"SetUiScale", "SettingsSaved"}));
    EXPECT_EQ(read_raw(h.data_dir()), "not a folder");
    // The scale that could not be saved is not shown either: the one the file holds is.
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.settings.ui_scale; }), 1.0f);
}

// Each client is handed its own folder at start: the identities, the saved sign-ins and the
// settings of two clients in one process never meet.
TEST(DiskWork, TwoClientsInOneProcessKeepTheirOwnFiles) {
    using namespace q::testing::two_friends;
    LoopHarness alice(alice_options());
    LoopHarness bob(bob_options(alice));
    ASSERT_NE(alice.data_dir(), bob.data_dir());
    sign_in_both(alice, bob);
    alice.post(q::SettingsMsg{msg::SetUiScale{1.2f}});
    bob.post(q::SettingsMsg{msg::SetUiScale{0.9f}});
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.settings.ui_scale == 1.2f; }));
    ASSERT_TRUE(bob.wait_for([](const q::AppState& s) { return s.settings.ui_scale == 0.9f; }));
    ASSERT_TRUE(alice.disk_settled());
    ASSERT_TRUE(bob.disk_settled());

    const struct {
        LoopHarness& h;
        std::string own;
        std::string other;
        float scale;
    } clients[] = {{alice, alice_id, bob_id, 1.2f}, {bob, bob_id, alice_id, 0.9f}};
    for (const auto& c : clients) {
        SCOPED_TRACE(c.own);
        const auto dir = c.h.data_dir();
        EXPECT_TRUE(fs::exists(dir / ("tessaloy_" + c.own + ".key")));
        EXPECT_FALSE(fs::exists(dir / ("tessaloy_" + c.other + ".key")));
        EXPECT_EQ(saved_scale(dir), c.scale);
        const auto token = c.h.read([](const q::AppState& s) { return s.connection.session->token; });
        EXPECT_EQ(q::crypto::load_session_file(dir), token);
        EXPECT_EQ(c.h.read([](const q::AppState& s) { return s.local.data_dir; }), dir);
    }
}

// Work on the disk queue that throws (a crypto primitive that fails, say) ends with the failure
// its caller makes of the exception's text, and the queue goes on with the next piece.
TEST(DiskWork, WorkThatThrowsEndsWithItsFailureAndTheReason) {
    q::runtime::Runtime rt(1);
    const q::crypto::LocalFolder folder{fs::temp_directory_path()};
    const auto failed = [](const std::string& reason) { return "failed: " + reason; };
    auto thrown = q::tasks::on_disk(folder, []() -> std::string { throw std::runtime_error("random bytes failed"); }, failed);
    auto next = q::tasks::on_disk(folder, [] { return std::string("done"); }, failed);
    EXPECT_EQ(q::testing::run_task(rt, std::move(thrown)), "failed: random bytes failed");
    EXPECT_EQ(q::testing::run_task(rt, std::move(next)), "done");
}
