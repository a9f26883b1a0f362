// The real program's window on screens of several sizes under a window manager (openbox): the
// first window and its frame stand wholly on the screen, its minimum never exceeds the screen,
// and the layout's own minimum holds where the screen has room; a window put into the tray
// comes back where it stood.
#include "platform/process.hpp"
#include "util/environment.hpp"
#include "util/private_home.hpp"
#include "wait_until.hpp"
#include "x_desktop.hpp"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// A namespace of its own: the file shares a unit with the other program tests.
namespace window_on_a_screen {

namespace fs = std::filesystem;
namespace platform = quorvane::platform;

using namespace std::chrono_literals;

using quorvane::testing::wait_until;

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// What the test sees of the display: the program's window, the frame the window manager put
// around it, and its size hints.
class Look {
public:
    explicit Look(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    ~Look() { xcb_disconnect(c_); }
    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool inside(const Rect& outer) const {
            return x >= outer.x && y >= outer.y && x + width <= outer.x + outer.width && y + height <= outer.y + outer.height;
        }
    };

    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    Rect screen() { return geometry(root()); }

    //! The program's viewable main window (WM_CLASS "quorvane") and the frame around it (the
    //! top-level window that holds it); none while it is not shown.
    std::optional<std::pair<xcb_window_t, xcb_window_t>> window() {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, root()), nullptr), &std::free);
        if (!tree) return std::nullopt;
        const xcb_window_t* tops = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            if (!viewable(tops[i])) continue;
            if (auto client = find_client(tops[i])) return std::pair{*client, tops[i]};
        }
        return std::nullopt;
    }

    Rect geometry(xcb_window_t w) {
        Reply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr), &std::free);
        if (!g) return {};
        return {g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width};
    }

    //! The minimum size the window asks for (its WM_NORMAL_HINTS), in the screen's pixels.
    std::pair<int, int> minimum(xcb_window_t w) {
        // WM_SIZE_HINTS: flags, four unused fields, then the minimum width and height.
        Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 18),
                                   nullptr),
            &std::free);
        if (!p || xcb_get_property_value_length(p.get()) < 7 * 4) return {0, 0};
        const auto* fields = static_cast<const std::int32_t*>(xcb_get_property_value(p.get()));
        return {fields[5], fields[6]};
    }

    //! Asks the window manager to move the window's frame to (`x`, `y`), as a user's drag does.
    void move(xcb_window_t client, int x, int y) {
        const std::uint32_t at[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
        xcb_configure_window(c_, client, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        xcb_flush(c_);
    }

    //! The window manager's close (WM_DELETE_WINDOW), as the title bar's button sends it.
    void close(xcb_window_t client) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = client;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, client, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(c_);
    }

private:
    bool viewable(xcb_window_t w) {
        Reply<xcb_get_window_attributes_reply_t> a(xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr),
                                                   &std::free);
        return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    bool is_program(xcb_window_t w) {
        Reply<xcb_get_property_reply_t> p(
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr), &std::free);
        if (!p) return false;
        const std::string value(static_cast<const char*>(xcb_get_property_value(p.get())),
                                static_cast<std::size_t>(xcb_get_property_value_length(p.get())));
        return value == std::string("quorvane\0quorvane\0", 18);
    }
    // The main window, not the tray's icon (a small window of the program's too).
    std::optional<xcb_window_t> find_client(xcb_window_t w) {
        if (is_program(w) && geometry(w).width > 100) return w;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr), &std::free);
        if (!tree) return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            if (auto found = find_client(children[i])) return found;
        return std::nullopt;
    }
    xcb_atom_t atom(const char* name) {
        Reply<xcb_intern_atom_reply_t> r(
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    xcb_connection_t* c_;
};

// The program at its sign-in screen on `display`, in a home of its own; ended with the case.
class Program {
public:
    Program(const fs::path& home, const std::string& display, const char* scale) {
        const std::string env_home = "HOME=" + home.string(), config = "XDG_CONFIG_HOME=" + (home / "config").string(),
                          data = "XDG_DATA_HOME=" + (home / "data").string(), run = "XDG_RUNTIME_DIR=" + (home / "run").string(),
                          shown = "DISPLAY=" + display, factor = std::string("QT_SCALE_FACTOR=") + scale;
        std::vector<std::string> env{env_home, config, data, run, shown, factor, "QT_QPA_PLATFORM=xcb",
                                     "QUORVANE_RENDERER=software", "API_URL=http://127.0.0.1:9", "PATH=/usr/bin:/bin",
                                     "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/quorvane-no-session-bus"};
        std::string program = QUORVANE_EXECUTABLE;
        char* argv[] = {program.data(), nullptr};
        std::vector<char*> cenv;
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        err_ = home / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, cenv.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Program() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    std::string said() const {
        std::ifstream in(err_);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    pid_t pid_ = -1;
    fs::path err_;
};

// A screen as small as 1366 x 768 at scale 1, 1600 x 1000 at scale 2 and 1280 x 720 at scale 1.5
// (800 x 500 and 853 x 480 of the window's own pixels, less than the layout's 980 x 600 minimum):
// the window and its frame fit, and the minimum it asks for never exceeds the screen. On a
// large screen the layout's minimum stands as it is.
TEST(WindowOnAScreen, TheFirstWindowFitsTheScreenItOpensOn) {
    struct Row {
        const char* screen;
        const char* scale;
        int min_width, min_height;  // what the window asks for at least, in the screen's pixels
    };
    // Where the screen cannot hold the layout's minimum, the window asks for the narrowest
    // layout that keeps the composer usable (668 x 400 of its own pixels), not for the screen.
    const Row rows[] = {{"1366x768x24", "1", 980, 600},
                        {"1600x1000x24", "2", 1336, 800},
                        {"1280x720x24", "1.5", 1002, 600},
                        {"2560x1440x24", "1", 980, 600}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.screen) + " at scale " + row.scale);
        quorvane::testing::ManagedDesktop desktop(row.screen);
        if (!desktop.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
        // The program starts on a desktop whose window manager is up, as a session's programs do.
        ASSERT_TRUE(desktop.managed()) << "openbox did not take the display";
        Look look(desktop.display());
        PrivateHome home;
        make_runtime_folder(home.path());
        Program program(home.path(), desktop.display(), row.scale);
        std::optional<std::pair<xcb_window_t, xcb_window_t>> shown;
        ASSERT_TRUE(wait_until([&] { return (shown = look.window()) && shown->first != shown->second; }, 30s))
            << (shown ? "the window is shown without a frame: " : "no window shown: ") << program.said();
        const auto screen = look.screen();
        // The frame settles once the program has fitted the window to it.
        EXPECT_TRUE(wait_until([&] { return look.geometry(shown->second).inside(screen); }, 10s))
            << "the frame " << look.geometry(shown->second).x << "," << look.geometry(shown->second).y << " "
            << look.geometry(shown->second).width << "x" << look.geometry(shown->second).height << " on " << screen.width
            << "x" << screen.height;
        const auto [min_width, min_height] = look.minimum(shown->first);
        EXPECT_LE(min_width, screen.width);
        EXPECT_LE(min_height, screen.height);
        if (row.min_width > 0) {
            EXPECT_EQ(min_width, row.min_width);
            EXPECT_EQ(min_height, row.min_height);
        }
    }
}

// Moved by the user, closed into the tray and brought back by the icon: the window stands
// where it stood.
TEST(WindowOnAScreen, AWindowBackFromTheTrayStandsWhereItWas) {
    quorvane::testing::ManagedDesktop desktop("1600x1000x24");
    if (!desktop.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
    ASSERT_TRUE(desktop.managed()) << "openbox did not take the display";
    quorvane::testing::TrayHost tray(desktop.display());
    ASSERT_TRUE(tray.holding());
    Look look(desktop.display());
    PrivateHome home;
    make_runtime_folder(home.path());
    Program program(home.path(), desktop.display(), "1");
    std::optional<std::pair<xcb_window_t, xcb_window_t>> shown;
    ASSERT_TRUE(wait_until([&] { return (shown = look.window()) && shown->first != shown->second; }, 30s)) << program.said();
    ASSERT_TRUE(wait_until([&] { return !tray.docked().empty(); }, 30s)) << "no icon docked: " << program.said();
    ASSERT_TRUE(wait_until([&] { return program.said().find("[tray] Ready sent") != std::string::npos; }, 30s)) << program.said();

    look.move(shown->first, 211, 97);
    ASSERT_TRUE(wait_until([&] { return look.geometry(shown->second).x != 0 || look.geometry(shown->second).y != 0; }, 10s));
    std::this_thread::sleep_for(300ms);  // the window manager's own placing is over
    const auto before = look.geometry(shown->second);

    look.close(shown->first);
    ASSERT_TRUE(wait_until([&] { return !look.window(); }, 10s)) << "the window did not go into the tray: " << program.said();
    tray.double_click(tray.docked().back());
    ASSERT_TRUE(wait_until([&] { return (shown = look.window()) && shown->first != shown->second; }, 10s))
        << "the window did not come back";
    std::this_thread::sleep_for(300ms);
    shown = look.window();
    ASSERT_TRUE(shown);
    const auto after = look.geometry(shown->second);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
}

}  // namespace window_on_a_screen
