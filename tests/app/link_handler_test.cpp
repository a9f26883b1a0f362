// A link opened from the desktop: Debian's xdg-open, outside any known desktop, finds the handler
// that the copy run from the build tree registered for itself, and starts it; that second start
// hands the link to the running client, whose window comes forward and asks whether to join, or
// opens the server when the user is in it already.
#include "crypto/stores/local_settings.hpp"
#include "every_route.hpp"
#include "loopback_backend.hpp"
#include "platform/process.hpp"
#include "ui/window/theme_colors.hpp"
#include "util/private_home.hpp"
#include "util/environment.hpp"
#include "wait_until.hpp"
#include "x_desktop.hpp"
#include "x_windows.hpp"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

namespace fs = std::filesystem;
namespace platform = quorvane::platform;

namespace {

using namespace std::chrono_literals;

using quorvane::testing::wait_until;

// The program's shown top-level window on a display, found by its WM_CLASS, and what it shows.
class ProgramWindow {
public:
    explicit ProgramWindow(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    ~ProgramWindow() { xcb_disconnect(c_); }
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    //! The first viewable top-level window whose WM_CLASS is "quorvane", "quorvane"; 0 for none.
    xcb_window_t find() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr), &std::free);
        if (!tree) return 0;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
                xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, children[i]), nullptr), &std::free);
            if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
            std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> wm_class(
                xcb_get_property_reply(
                    c_, xcb_get_property(c_, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr),
                &std::free);
            if (!wm_class) continue;
            const std::string value(static_cast<const char*>(xcb_get_property_value(wm_class.get())),
                                    static_cast<std::size_t>(xcb_get_property_value_length(wm_class.get())));
            if (value == std::string("quorvane\0quorvane\0", 18)) return children[i];
        }
        return 0;
    }

    //! Whether `upper` is stacked above `lower` among the screen's top-level windows.
    bool above(xcb_window_t upper, xcb_window_t lower) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c_, xcb_query_tree(c_, root), nullptr), &std::free);
        if (!tree) return false;
        // Bottom to top.
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        int upper_at = -1, lower_at = -1;
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (children[i] == upper) upper_at = i;
            if (children[i] == lower) lower_at = i;
        }
        return upper_at > lower_at && lower_at >= 0;
    }

    using Picture = quorvane::testing::WindowPicture;
    Picture picture(xcb_window_t window) { return quorvane::testing::window_picture(c_, window); }

private:
    xcb_connection_t* c_;
};

// The longest run of `colour` down column `x`.
int longest_run(const ProgramWindow::Picture& p, int x, std::uint32_t colour) {
    int longest = 0;
    int run = 0;
    for (int y = 0; y < p.height; ++y) {
        run = p.at(x, y) == colour ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// A join question: the whole window behind the scrim, the card (340 wide, centred) in the
// dialog colour down its left padding.
struct JoinQuestionSeen {
    bool scrim = false;
    int card_run = 0;
};
JoinQuestionSeen join_question(const ProgramWindow::Picture& before, const ProgramWindow::Picture& now) {
    const quorvane::ui::ThemeColors theme;
    JoinQuestionSeen seen;
    if (now.pixels.empty() || now.width != before.width || now.height != before.height) return seen;
    const double kept = 1.0 - theme.scrim.alphaF();
    seen.scrim = true;
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{now.width - 5, now.height - 5}}) {
        for (const int shift : {16, 8, 0}) {
            const double was = (before.at(x, y) >> shift) & 0xFF;
            const double is = (now.at(x, y) >> shift) & 0xFF;
            if (std::abs(is - was * kept) > 3) seen.scrim = false;
        }
    }
    seen.card_run = longest_run(now, (now.width - 340) / 2 + 8, theme.dialog.rgb() & 0xFFFFFF);
    return seen;
}

// The program run from the build tree on a private X display, against the loopback backend
// with the server "Night Owls" (invite code "night-owls") of ann's: signed in as ann or at the
// sign-in screen. `link_opened` runs once the program is up and xdg-open has handed it the link.
void open_link_from_the_desktop(bool signed_in, const std::function<void(const quorvane::fixtures::LoopbackBackend&,
                                                                         ProgramWindow&, xcb_window_t,
                                                                         const ProgramWindow::Picture& before,
                                                                         const std::function<std::string()>& said)>&
                                                    link_opened) {
    quorvane::testing::XServer x;
    if (!x.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
    PrivateHome home;
    PrivateRuntime run(home.path());
    // No system handler, no known desktop: xdg-open takes its generic road, as on a bare X session.
    BareDesktop desktop(home.path());
    EnvGuard browser("BROWSER", "/bin/false");
    EnvGuard display("DISPLAY", x.display().c_str());
    EnvGuard platform_name("QT_QPA_PLATFORM", "xcb");
    EnvGuard renderer("QUORVANE_RENDERER", "software");
    quorvane::fixtures::LoopbackBackend backend;
    quorvane::fixtures::add_every_route(backend);
    quorvane::fixtures::add_signed_in_user(backend, "u-ann", "ann", "token-ann");
    // The server the link's code invites to.
    backend.with_data([](quorvane::fixtures::BackendData& data) {
        data.world.server_store.servers.push_back({{"id", "srv-night-owls"}, {"name", "Night Owls"}, {"owner_id", "u-ann"},
                                                   {"invite_code", "night-owls"}, {"created_at", 1700000000000}});
        data.world.server_store.members.push_back({{"server_id", "srv-night-owls"}, {"user_id", "u-ann"},
                                                   {"role_ids", quorvane::fixtures::Json::array()}, {"username", "ann"},
                                                   {"display_name", "ann"}});
    });
    if (signed_in) {
        ASSERT_TRUE(quorvane::crypto::save_session_file(home.data_dir(), "token-ann").has_value());
    }
    EnvGuard api("API_URL", backend.base_url().c_str());

    std::string program = QUORVANE_EXECUTABLE;
    char* argv[] = {program.data(), nullptr};
    const fs::path err = home.path() / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    const std::function<std::string()> said = [&] {
        std::ifstream in(err);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    struct Stop {
        pid_t pid;
        ~Stop() {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    } stop{pid};

    const auto handler = [] {
        auto out = platform::program_output({"xdg-mime", "query", "default", "x-scheme-handler/ozmira"});
        return out ? out->substr(0, out->find_last_not_of('\n') + 1) : std::string();
    };
    ASSERT_TRUE(wait_until([&] { return handler() == "quorvane-ozmira.desktop"; }, 30s))
        << "the build tree's copy registered no handler: " << said();
    ProgramWindow windows(x.display());
    xcb_window_t window = 0;
    ASSERT_TRUE(wait_until([&] { return (window = windows.find()) != 0 && said().find("[tray] thread started") != std::string::npos; },
                           30s))
        << said();
    if (signed_in) {
        ASSERT_TRUE(wait_until([&] {
            for (const auto& r : backend.requests())
                if (r.method == "GET" && r.target == "/servers") return true;
            return false;
        }, 30s)) << "the signed-in client never listed its servers: " << said();
    }
    const auto before = windows.picture(window);
    ASSERT_FALSE(before.pixels.empty());
    ASSERT_LT(longest_run(before, (before.width - 340) / 2 + 8, quorvane::ui::ThemeColors().dialog.rgb() & 0xFFFFFF), 60)
        << "the screen already shows the card's colour where the join question's card stands";

    // Another window over the whole of it: what the link does shows only once the window is
    // brought forward.
    quorvane::testing::XWindows others(x.display());
    const xcb_window_t cover = others.cover(0, 0, static_cast<std::uint16_t>(before.width + 40),
                                            static_cast<std::uint16_t>(before.height + 40), quorvane::testing::pattern_red);
    ASSERT_TRUE(wait_until([&] { return windows.above(cover, window); }, 5s)) << "the cover is not over the window";

    auto opener = platform::program_output({"xdg-open", "ozmira://join/night-owls"});
    ASSERT_TRUE(opener) << "xdg-open: " << opener.error() << "\n" << said();
    link_opened(backend, windows, window, before, said);
    EXPECT_TRUE(windows.above(window, cover)) << "the window was not brought forward";
    // The running client took the link: no second window came up.
    EXPECT_EQ(windows.find(), window);
    EXPECT_EQ(::kill(pid, 0), 0) << "the running client is gone: " << said();
}

}  // namespace

TEST(LinkFromTheDesktop, XdgOpenHandsItToTheRunningClientWhichComesForwardAndAsksToJoin) {
    open_link_from_the_desktop(false, [](const auto& backend, ProgramWindow& windows, xcb_window_t window,
                                         const ProgramWindow::Picture& before, const auto& said) {
        JoinQuestionSeen seen;
        EXPECT_TRUE(wait_until([&] { return seen = join_question(before, windows.picture(window)), seen.scrim && seen.card_run >= 100; },
                               20s))
            << "scrim " << seen.scrim << ", card " << seen.card_run << " px\n" << said();
        // The running client asked the backend about the link's code.
        bool resolved = false;
        for (const auto& r : backend.requests()) resolved = resolved || (r.method == "GET" && r.target == "/servers");
        EXPECT_TRUE(resolved);
    });
}

// Signed in and already in the linked server: the client opens that server (it asks the backend
// for the server's channels) and asks no question.
TEST(LinkFromTheDesktop, ALinkToAServerOneIsInOpensItWithoutAQuestion) {
    open_link_from_the_desktop(true, [](const auto& backend, ProgramWindow& windows, xcb_window_t window,
                                        const ProgramWindow::Picture& before, const auto& said) {
        const auto opened = [&] {
            for (const auto& r : backend.requests())
                if (r.method == "GET" && r.target.starts_with("/servers/srv-night-owls")) return true;
            return false;
        };
        EXPECT_TRUE(wait_until(opened, 20s)) << "the server did not open: " << said();
        std::this_thread::sleep_for(1s);  // a question would be up by now
        const JoinQuestionSeen seen = join_question(before, windows.picture(window));
        EXPECT_FALSE(seen.scrim && seen.card_run >= 100) << "a join question came up: card " << seen.card_run << " px";
    });
}
