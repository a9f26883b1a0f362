// The real program on a private X desktop with a window manager (openbox), closed and started
// again the ways a desktop does it: the window manager's close (the title bar's button, Alt+F4,
// WM_DELETE_WINDOW), Control+Q, a second start, and the tray on both of its roads (a
// StatusNotifier host on the private session bus, and an X notification area), and a click on
// a notification. Each case has an X display and a window manager of its own. Run under
// dbus-run-session with private-session-bus.conf, which activates no service of the machine's.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QStringList>
#include <QThread>

#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "every_route.hpp"
#include "loopback_backend.hpp"
#include "media/devices/pulse_server.hpp"
#include "net/client/client.hpp"
#include "net/dispatch/router.hpp"
#include "notification_service.hpp"
#include "platform/process.hpp"
#include "real_program.hpp"
#include "runtime/runtime.hpp"
#include "util/env_guard.hpp"
#include "status_notifier_host.hpp"
#include "wait_until.hpp"
#include "x_desktop.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string display_name;
std::string bus_address;  // the private session bus dbus-run-session made

// Waits as the shared wait does, running Qt's loop meanwhile: the watchers' bus is served there.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    return quorvane::testing::wait_until(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return done();
        },
        limit);
}

// What a desktop client sees of the X server: the managed windows, their state, the active one.
class XLook {
public:
    XLook() : c_(xcb_connect(display_name.c_str(), nullptr)) {}
    ~XLook() { xcb_disconnect(c_); }
    XLook(const XLook&) = delete;
    XLook& operator=(const XLook&) = delete;

    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }
    xcb_window_t root() { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    std::vector<std::uint32_t> cardinals(xcb_window_t w, const char* property, xcb_atom_t type) {
        auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom(property), type, 0, 1024), nullptr);
        std::vector<std::uint32_t> values;
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    //! The managed top-level window of process `pid`.
    std::optional<xcb_window_t> client_of(pid_t pid) {
        for (std::uint32_t w : cardinals(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW)) {
            const auto owner = cardinals(w, "_NET_WM_PID", XCB_ATOM_CARDINAL);
            if (!owner.empty() && owner.front() == static_cast<std::uint32_t>(pid)) return w;
        }
        return std::nullopt;
    }

    bool viewable(xcb_window_t w) {
        auto* reply = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool v = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(reply);
        return v;
    }
    bool active(xcb_window_t w) {
        const auto a = cardinals(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return !a.empty() && a.front() == w;
    }
    //! Another window than `w` holds the focus. Before the window manager first names an active
    //! window none does: a cover that has not yet taken the focus would take it later.
    bool another_active(xcb_window_t w) {
        const auto a = cardinals(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        return !a.empty() && a.front() != XCB_WINDOW_NONE && a.front() != w;
    }
    //! Shown and either holding the focus or marked as asking for attention.
    bool forward(xcb_window_t w) {
        if (!viewable(w)) return false;
        if (active(w)) return true;
        const xcb_atom_t attention = atom("_NET_WM_STATE_DEMANDS_ATTENTION");
        for (std::uint32_t s : cardinals(w, "_NET_WM_STATE", XCB_ATOM_ATOM))
            if (s == attention) return true;
        return false;
    }

    //! A shown window of process `pid` straight on the root, as menus and popups are (the window
    //! manager frames managed ones); none while there is none.
    std::optional<xcb_window_t> popup_of(pid_t pid) {
        auto* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, root()), nullptr);
        std::optional<xcb_window_t> found;
        if (tree != nullptr) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
                const auto owner = cardinals(children[i], "_NET_WM_PID", XCB_ATOM_CARDINAL);
                if (!owner.empty() && owner.front() == static_cast<std::uint32_t>(pid) && viewable(children[i]))
                    found = children[i];
            }
        }
        std::free(tree);
        return found;
    }
    std::pair<int, int> size_of(xcb_window_t w) {
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr);
        const std::pair<int, int> size = g ? std::pair<int, int>{g->width, g->height} : std::pair{0, 0};
        std::free(g);
        return size;
    }

    //! The sizes of the pictures the window's icon (_NET_WM_ICON) holds.
    std::vector<std::uint32_t> icon_widths(xcb_window_t w) {
        auto* reply = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, 0, 1 << 20),
                                             nullptr);
        std::vector<std::uint32_t> widths;
        if (reply != nullptr && reply->format == 32) {
            const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            const std::size_t n = static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4;
            for (std::size_t i = 0; i + 2 <= n; i += 2 + std::size_t{data[i]} * data[i + 1]) widths.push_back(data[i]);
        }
        std::free(reply);
        return widths;
    }

    //! What a window manager sends when the user closes the window.
    void send_delete(xcb_window_t w) { quorvane::testing::send_delete(c_, w); }

private:
    xcb_connection_t* c_;
};

// A desktop tool run to its end (wmctrl, xdotool); its exit status.
int run_tool(const std::vector<std::string>& argv) {
    auto pid = quorvane::platform::spawn_program(argv);
    return pid ? quorvane::platform::wait_program(*pid) : -1;
}

// One run of the real program in a home of the test's own, on this case's X display and session
// bus.
class Client : public quorvane::testing::RealProgram {
public:
    //! `changed` replaces variables of the run's environment; an empty value leaves one out.
    Client(const fs::path& home, std::vector<std::string> args = {}, const std::map<std::string, std::string>& changed = {})
        : RealProgram(home, on_the_desktop(changed), args) {}

    //! Waits for the process to end; its exit code, or none when it is still running (or was
    //! killed by a signal).
    std::optional<int> exit_code(std::chrono::milliseconds limit) {
        wait_until([&] { return !running(); }, limit);
        return RealProgram::exit_code();
    }

private:
    static std::map<std::string, std::string> on_the_desktop(const std::map<std::string, std::string>& changed) {
        const char* pulse = std::getenv("PULSE_SERVER");
        std::map<std::string, std::string> set = {
            {"DISPLAY", display_name},
            {"QT_QPA_PLATFORM", "xcb"},
            {"DBUS_SESSION_BUS_ADDRESS", bus_address},
            {"PULSE_SERVER", pulse != nullptr ? pulse : ""},
            {"API_URL", "http://127.0.0.1:9"},  // nothing answers: the sign-in screen stays
        };
        for (const auto& [name, value] : changed) set[name] = value;
        return set;
    }
};

using Home = quorvane::testing::ProgramHome;

// The client's window once the window manager manages it and it shows.
std::optional<xcb_window_t> shown_window(XLook& x, const Client& client) {
    std::optional<xcb_window_t> window;
    wait_until([&] { return (window = x.client_of(client.pid())) && x.viewable(*window); }, 30s);
    if (window && !x.viewable(*window)) return std::nullopt;
    return window;
}

// What a launcher hears of the X startup-notification protocol: the messages sent to the root.
class LaunchFeedback {
public:
    LaunchFeedback() : c_(xcb_connect(display_name.c_str(), nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c_, screen->root, XCB_CW_EVENT_MASK, &mask);
        begin_ = atom("_NET_STARTUP_INFO_BEGIN");
        more_ = atom("_NET_STARTUP_INFO");
    }
    ~LaunchFeedback() { xcb_disconnect(c_); }
    LaunchFeedback(const LaunchFeedback&) = delete;
    LaunchFeedback& operator=(const LaunchFeedback&) = delete;

    //! The whole messages heard so far.
    const std::vector<std::string>& heard() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
                if (m->type == begin_) partial_.clear();
                if (m->type == begin_ || m->type == more_) {
                    const char* data = reinterpret_cast<const char*>(m->data.data8);
                    const std::size_t n = ::strnlen(data, 20);
                    partial_.append(data, n);
                    if (n < 20) heard_.push_back(std::exchange(partial_, {}));
                }
            }
            std::free(e);
        }
        return heard_;
    }

private:
    xcb_atom_t atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    }
    xcb_connection_t* c_;
    xcb_atom_t begin_ = 0, more_ = 0;
    std::string partial_;
    std::vector<std::string> heard_;
};

// How the user closes the window, and the window manager hands the close to the program.
struct CloseWay {
    const char* name;
    std::function<void(XLook&, xcb_window_t)> close;
};

const std::vector<CloseWay>& close_ways() {
    static const std::vector<CloseWay> ways = {
        {"WM_DELETE_WINDOW", [](XLook& x, xcb_window_t w) { x.send_delete(w); }},
        // The window manager's own close, as its title bar's button does it.
        {"wmctrl -c", [](XLook&, xcb_window_t w) { run_tool({"wmctrl", "-i", "-c", std::to_string(w)}); }},
        {"Alt+F4", [](XLook&, xcb_window_t w) {
             run_tool({"xdotool", "windowactivate", "--sync", std::to_string(w)});
             run_tool({"xdotool", "key", "alt+F4"});
         }},
    };
    return ways;
}

// Control+Q, typed into the window.
void press_control_q(xcb_window_t w) {
    run_tool({"xdotool", "windowactivate", "--sync", std::to_string(w)});
    run_tool({"xdotool", "key", "ctrl+q"});
}

// With a tray: each way of closing hides the window and the program runs on; `bring_back`, the
// tray host's own way, shows it again in front.
void closing_hides_into_the_tray(XLook& x, xcb_window_t window, const Client& client,
                                 const std::function<void()>& bring_back) {
    for (const auto& way : close_ways()) {
        SCOPED_TRACE(way.name);
        way.close(x, window);
        ASSERT_TRUE(wait_until([&] { return !x.viewable(window); })) << client.said();
        EXPECT_TRUE(client.running());
        bring_back();
        ASSERT_TRUE(wait_until([&] { return x.viewable(window); }));
        EXPECT_TRUE(wait_until([&] { return x.forward(window); }));
    }
}

// Hidden into the tray, a second start (with `args`) brings the window back, in front and active.
void a_second_start_brings_it_back(XLook& x, xcb_window_t window, const Home& home, std::vector<std::string> args = {}) {
    x.send_delete(window);
    ASSERT_TRUE(wait_until([&] { return !x.viewable(window); }));
    {
        Client second(home.path(), std::move(args));
        EXPECT_EQ(second.exit_code(10s), 0) << second.said();
    }
    ASSERT_TRUE(wait_until([&] { return x.viewable(window); }));
    EXPECT_TRUE(wait_until([&] { return x.forward(window); }));
    EXPECT_TRUE(wait_until([&] { return x.active(window); }));
}

// Another program beside the client (a window that covers the client's): ended when this goes,
// however the case ends.
class Beside {
public:
    explicit Beside(const std::vector<std::string>& argv) {
        if (auto pid = quorvane::platform::spawn_program(argv)) pid_ = *pid;
    }
    ~Beside() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        quorvane::platform::wait_program(pid_);
    }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

// A panel's StatusNotifier watcher on the private session bus, up while this lives.
class StatusNotifierPanel {
public:
    StatusNotifierPanel()
        : bus_(QDBusConnection::connectToBus(QString::fromStdString(bus_address), QStringLiteral("panel"))) {
        up_ = bus_.isConnected() &&
              bus_.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher_,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                      QDBusConnection::ExportAllSignals);
        watcher_.moveToThread(&thread_);
        thread_.start();
        up_ = up_ && bus_.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    ~StatusNotifierPanel() {
        bus_.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        bus_.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        thread_.quit();
        thread_.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("panel"));
    }
    StatusNotifierPanel(const StatusNotifierPanel&) = delete;
    StatusNotifierPanel& operator=(const StatusNotifierPanel&) = delete;

    bool up() const { return up_; }
    QDBusConnection& bus() { return bus_; }
    QStringList items() const { return watcher_.items(); }

private:
    QThread thread_;
    quorvane::testing::Watcher watcher_;
    QDBusConnection bus_;
    bool up_ = false;
};

// Every case on an X display of its own under a window manager of its own: no window, hidden
// client or docked icon that one case leaves, however it ends, is on the next one's screen. The
// clients a case starts end with it (Client's destructor).
class DesktopSession : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop_.started()) << "no X server could be started (Xvfb)";
        display_name = desktop_.display();
        ::setenv("DISPLAY", display_name.c_str(), 1);
        ASSERT_TRUE(desktop_.managed()) << "openbox did not take the display";
    }

private:
    quorvane::testing::ManagedDesktop desktop_;
};

}  // namespace

// No tray host anywhere: every way of closing the window quits at once, cleanly (exit code 0,
// the single-instance socket taken away).
TEST_F(DesktopSession, WithoutATrayClosingTheWindowQuits) {
    XLook x;
    for (const auto& way : close_ways()) {
        SCOPED_TRACE(way.name);
        Home home;
        Client client(home.path());
        const auto window = shown_window(x, client);
        ASSERT_TRUE(window) << client.said();
        // It carries its icon from the first frame, long before anything is unread.
        const auto widths = x.icon_widths(*window);
        EXPECT_NE(std::ranges::find(widths, 64u), widths.end()) << widths.size();
        // The tray said it cannot be: closing is quitting now.
        ASSERT_TRUE(wait_until([&] { return client.said().find("[tray] building the tray icon FAILED") != std::string::npos; }))
            << client.said();
        way.close(x, *window);
        EXPECT_EQ(client.exit_code(5s), 0) << client.said();
        EXPECT_FALSE(home.instance_socket());
    }
}

// Control+Q quits at once and cleanly whether the icon is in a tray or there is none, on either
// of the tray's roads.
TEST_F(DesktopSession, ControlQQuitsWithOrWithoutATray) {
    struct Row {
        const char* name;
        std::function<std::shared_ptr<void>()> host;  // the tray host, up while held
        const char* said;                             // the client's line once its icon is settled
    };
    const Row rows[] = {
        {"no tray host", [] { return std::make_shared<int>(0); }, "[tray] building the tray icon FAILED"},
        {"a StatusNotifier host",
         []() -> std::shared_ptr<void> {
             auto panel = std::make_shared<StatusNotifierPanel>();
             return panel->up() ? panel : nullptr;
         },
         "[tray] Ready sent"},
        {"an X notification area",
         []() -> std::shared_ptr<void> {
             auto host = std::make_shared<quorvane::testing::TrayHost>(display_name);
             return host->holding() ? host : nullptr;
         },
         "[tray] Ready sent"},
    };
    XLook x;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto host = row.host();
        ASSERT_TRUE(host) << "the tray host did not come up";
        Home home;
        Client client(home.path());
        const auto window = shown_window(x, client);
        ASSERT_TRUE(window) << client.said();
        ASSERT_TRUE(wait_until([&] { return client.said().find(row.said) != std::string::npos; })) << client.said();
        press_control_q(*window);
        EXPECT_EQ(client.exit_code(5s), 0) << client.said();
        EXPECT_FALSE(home.instance_socket());
    }
}

// Signed in, with the home view up and the device layer brought up beside it, closing still quits
// at once and cleanly.
TEST_F(DesktopSession, SignedInClosingTheWindowQuits) {
    XLook x;
    Home home;
    quorvane::fixtures::LoopbackBackend backend;
    quorvane::fixtures::add_every_route(backend);
    quorvane::fixtures::add_signed_in_user(backend, "u-ann", "ann", "token-ann");
    ASSERT_TRUE(home.save_session("token-ann"));
    // No session bus: no keyring to wait for, no tray host. No sound server either: Qt's device
    // layer says so on standard error when it has come up.
    Client client(home.path(), {},
                  {{"API_URL", backend.base_url()}, {"DBUS_SESSION_BUS_ADDRESS", ""}, {"PULSE_SERVER", ""}});
    const auto window = shown_window(x, client);
    ASSERT_TRUE(window) << client.said();
    ASSERT_TRUE(wait_until(
        [&] { return client.said().find("PulseAudioService: pa_context_connect() failed") != std::string::npos; }, 30s))
        << client.said();
    x.send_delete(*window);
    EXPECT_EQ(client.exit_code(5s), 0) << client.said();
    EXPECT_FALSE(home.instance_socket());
}

// A private notification service on the session bus, and Ann's account on a loopback backend:
// what the notification cases share. The service leaves the bus with the case, however it ends.
struct NotifiedAnn {
    NotifiedAnn() {
        quorvane::fixtures::add_every_route(backend);
        quorvane::fixtures::add_signed_in_user(backend, "u-ann", "ann", "token-ann");
    }
    ~NotifiedAnn() { quorvane::testing::NotificationService::unregister(bus); }
    bool listening() { return bus.isConnected() && service.registered_on(bus); }
    //! Bob writes in `conversation` until the client, past its first look at the list, announces it.
    bool announced(const std::string& conversation) {
        double at = 5;
        return wait_until(
            [&] {
                backend.with_data([&](quorvane::fixtures::BackendData& data) {
                    data.world.conversation(conversation)->last_message_at = ++at;
                });
                backend.push_socket_text(R"({"type":"message.new","channel":")" + conversation + R"("})");
                return wait_until([&] { return !service.shown().empty(); }, 300ms);
            },
            20s);
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    quorvane::testing::NotificationService service;
    quorvane::fixtures::LoopbackBackend backend;
};

// A new message elsewhere is announced with the program's name, icon and desktop entry; a
// click on the notification brings the window forward and opens that conversation (the
// client marks it read).
TEST_F(DesktopSession, AClickOnANotificationOpensItsConversation) {
    NotifiedAnn notified;
    ASSERT_TRUE(notified.listening());
    auto& [bus, service, backend] = notified;
    XLook x;
    Home home;
    backend.with_data([](quorvane::fixtures::BackendData& data) {
        data.world.add_user("u-bob", "bob");
        quorvane::fixtures::World::Conversation crew;
        crew.id = "c-crew";
        crew.kind = "group";
        crew.title = "Crew";
        crew.members = {"u-ann", "u-bob"};
        crew.last_message_at = 5;
        data.world.conversations.push_back(crew);
    });
    ASSERT_TRUE(home.save_session("token-ann"));
    Client client(home.path(), {}, {{"API_URL", backend.base_url()}});
    const auto window = shown_window(x, client);
    ASSERT_TRUE(window) << client.said();

    // Bob writes in Crew until the client announces it.
    ASSERT_TRUE(notified.announced("c-crew")) << client.said();
    const auto args = service.shown().front();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args[0].toString(), "Quorvane");
    EXPECT_EQ(args[2].toString(), "quorvane");
    EXPECT_EQ(args[4].toString(), QString::fromUtf8("New message \u00b7 Crew"));
    EXPECT_EQ(qdbus_cast<QVariantMap>(args[6]).value("desktop-entry").toString(), "quorvane");

    // Another program covers the window; the user clicks the notification.
    Beside cover({"xmessage", "-geometry", "1400x900+0+0", "cover"});
    ASSERT_TRUE(cover.started());
    ASSERT_TRUE(wait_until([&] { return x.another_active(*window); }));
    backend.clear_requests();
    quorvane::testing::NotificationService::click(bus, 1);
    const auto marked_read = [&] {
        for (const auto& r : backend.requests())
            if (r.method == "PATCH" && r.target == "/conversations/c-crew/read") return true;
        return false;
    };
    EXPECT_TRUE(wait_until(marked_read, 10s)) << client.said();
    EXPECT_TRUE(wait_until([&] { return x.active(*window); }));
}

// Whether the program asked the backend for `target` (a path, its query left out) with `method`.
bool asked(const quorvane::fixtures::LoopbackBackend& backend, const std::string& method, const std::string& target) {
    for (const auto& r : backend.requests())
        if (r.method == method && r.target.substr(0, r.target.find('?')) == target) return true;
    return false;
}

// Ann's servers Alpha and Beta; Bob is in Alpha, whose channel "general" has had a message.
void add_alpha_and_beta(quorvane::fixtures::BackendData& data) {
    data.world.add_user("u-bob", "bob");
    auto& store = data.world.server_store;
    for (const auto& [id, name, code] : {std::tuple{"srv-alpha", "Alpha", "inv-alpha"}, {"srv-beta", "Beta", "inv-beta"}}) {
        store.servers.push_back({{"id", id}, {"name", name}, {"owner_id", "u-ann"}, {"invite_code", code},
                                 {"created_at", 1700000000000}});
        store.members.push_back({{"server_id", id}, {"user_id", "u-ann"}, {"username", "ann"}, {"role_ids", quorvane::fixtures::Json::array()}});
    }
    store.members.push_back({{"server_id", "srv-alpha"}, {"user_id", "u-bob"}, {"username", "bob"}, {"role_ids", quorvane::fixtures::Json::array()}});
    store.channels.push_back({{"id", "ch-general"}, {"server_id", "srv-alpha"}, {"name", "general"}, {"channel_type", "text"},
                              {"position", 0}, {"is_announcement", false}, {"is_system", false}});
    data.world.conversation("ch-general")->last_message_at = 5;
}

// Shows a server the user is in as a link to it does from outside (a second start with the link);
// whether the program then asked for the server, whose channels come with its record.
bool open_server_by_link(quorvane::fixtures::LoopbackBackend& backend, const Home& home, const std::string& code,
                         const std::string& server) {
    backend.clear_requests();
    Client second(home.path(), {"ozmira://join/" + code});
    EXPECT_EQ(second.exit_code(10s), 0) << second.said();
    return wait_until([&] { return asked(backend, "GET", "/servers/" + server); }, 10s);
}

// A channel's news is clicked: the program opens the channel's server and the channel (it fetches
// the channel's messages and marks it read), wherever the user is by then. The news comes while
// its server is shown and the user has gone to another server before the click, or while another
// server or Home is shown (the channel's server never loaded since the program started: the news
// waits for its channels, which name it). The channel's server is named by the conversation list,
// or, where the list leaves it out, only by the conversation's own record. Servers are opened as
// a user does from outside, by a link to a server they are in.
TEST_F(DesktopSession, AClickOnAChannelsNotificationOpensItInItsServer) {
    struct Shown {
        const char* invite;
        const char* server;
    };
    struct Row {
        const char* name;
        std::optional<Shown> when_news;  // the server shown when the news comes; none: Home
        std::optional<Shown> then;       // where the user goes before the click
        bool list_names_server = true;
    };
    const Shown alpha{"inv-alpha", "srv-alpha"}, beta{"inv-beta", "srv-beta"};
    const Row rows[] = {
        {"its own server, then another", alpha, beta},
        {"Home", std::nullopt, std::nullopt},
        {"another server", beta, std::nullopt},
        {"Home, only the record names the server", std::nullopt, std::nullopt, false},
        {"another server, only the record names the server", beta, std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NotifiedAnn notified;
        ASSERT_TRUE(notified.listening());
        auto& [bus, service, backend] = notified;
        XLook x;
        Home home;
        backend.with_data([&](quorvane::fixtures::BackendData& data) {
            add_alpha_and_beta(data);
            data.world.list_names_channel_servers = row.list_names_server;
        });
        ASSERT_TRUE(home.save_session("token-ann"));
        Client client(home.path(), {}, {{"API_URL", backend.base_url()}});
        const auto window = shown_window(x, client);
        ASSERT_TRUE(window) << client.said();
        if (row.when_news) {
            ASSERT_TRUE(open_server_by_link(backend, home, row.when_news->invite, row.when_news->server)) << client.said();
        }

        ASSERT_TRUE(notified.announced("ch-general")) << client.said();
        EXPECT_EQ(service.shown().front()[4].toString(), QString::fromUtf8("New message \u00b7 general"));
        // Alpha's channels are known once its news is, as it is named now; the window did not
        // open the channel.
        EXPECT_TRUE(asked(backend, "GET", "/servers/srv-alpha"));
        // Where the list leaves the server out, the channel's own record was asked for it.
        EXPECT_EQ(asked(backend, "GET", "/conversations/ch-general"), !row.list_names_server);
        if (row.then) {
            ASSERT_TRUE(open_server_by_link(backend, home, row.then->invite, row.then->server)) << client.said();
        }
        EXPECT_FALSE(asked(backend, "GET", "/conversations/ch-general/messages"));
        backend.clear_requests();
        quorvane::testing::NotificationService::click(bus, 1);
        EXPECT_TRUE(wait_until([&] { return asked(backend, "GET", "/servers/srv-alpha"); }, 10s)) << client.said();
        EXPECT_TRUE(wait_until([&] { return asked(backend, "GET", "/conversations/ch-general/messages"); }, 10s));
        EXPECT_TRUE(wait_until([&] { return asked(backend, "PATCH", "/conversations/ch-general/read"); }, 10s));
        EXPECT_TRUE(wait_until([&] { return x.active(*window); }));
    }
}

// A friend request's notification brings the window forward when clicked. The Requests page it
// opens asks the backend for nothing and the title stays, so nothing outside the window shows
// which page is up: the screens' click test reads it from the window.
TEST_F(DesktopSession, AClickOnAFriendRequestsNotificationBringsTheWindowForward) {
    NotifiedAnn notified;
    ASSERT_TRUE(notified.listening());
    auto& [bus, service, backend] = notified;
    XLook x;
    Home home;
    backend.with_data([](quorvane::fixtures::BackendData& data) { data.world.add_user("u-cara", "cara"); });
    ASSERT_TRUE(home.save_session("token-ann"));
    Client client(home.path(), {}, {{"API_URL", backend.base_url()}});
    const auto window = shown_window(x, client);
    ASSERT_TRUE(window) << client.said();
    ASSERT_TRUE(wait_until([&] { return asked(backend, "GET", "/friends/requests"); }, 20s)) << client.said();

    backend.with_data([](quorvane::fixtures::BackendData& data) { data.world.request("u-cara", "u-ann", "hello"); });
    // Told again until it shows: under load the realtime socket can open after the first word.
    ASSERT_TRUE(wait_until(
        [&] {
            backend.push_socket_text(R"({"type":"friend_request.created"})");
            return wait_until([&] { return !service.shown().empty(); }, 1s);
        },
        30s))
        << client.said();
    EXPECT_EQ(service.shown().front()[3].toString(), "Friend request");

    Beside cover({"xmessage", "-geometry", "1400x900+0+0", "cover"});
    ASSERT_TRUE(cover.started());
    ASSERT_TRUE(wait_until([&] { return x.another_active(*window); }));
    quorvane::testing::NotificationService::click(bus, 1);
    EXPECT_TRUE(wait_until([&] { return x.active(*window); })) << client.said();
}

// A second start, with or without a link, brings the running window forward and ends with 0;
// the first window was covered, or hidden in the tray (below).
TEST_F(DesktopSession, ASecondStartBringsTheWindowForward) {
    XLook x;
    Home home;
    Client first(home.path());
    const auto window = shown_window(x, first);
    ASSERT_TRUE(window) << first.said();
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"ozmira://join/forward"}}) {
        SCOPED_TRACE(args.empty() ? "no link" : args.front());
        // Another program's window takes the focus and covers it.
        Beside cover({"xmessage", "-geometry", "1400x900+0+0", "cover"});
        ASSERT_TRUE(cover.started());
        ASSERT_TRUE(wait_until([&] { return x.another_active(*window); })) << "the cover never took the focus";
        // Started by a launcher that shows it as starting until it says it is up.
        LaunchFeedback launcher;
        Client second(home.path(), args, {{"DESKTOP_STARTUP_ID", "launcher-1-host-quorvane-2_TIME4242"}});
        EXPECT_EQ(second.exit_code(10s), 0) << second.said();
        EXPECT_TRUE(wait_until([&] { return !launcher.heard().empty(); }));
        EXPECT_EQ(launcher.heard(), std::vector<std::string>{"remove: ID=launcher-1-host-quorvane-2_TIME4242"});
        EXPECT_TRUE(wait_until([&] { return x.forward(*window); })) << first.said();
        // The window manager raises the window first and gives it the focus a moment later.
        EXPECT_TRUE(wait_until([&] { return x.active(*window); })) << first.said();
    }
    EXPECT_TRUE(first.running()) << first.said();
}

// The tray on the StatusNotifier road: closing hides the window into it, the icon and a second
// start bring it back, and the menu's "Quit" quits.
TEST_F(DesktopSession, WithAStatusNotifierHostClosingHidesIntoTheTray) {
    StatusNotifierPanel panel;
    ASSERT_TRUE(panel.up()) << "run under dbus-run-session";
    XLook x;
    Home home;
    Client client(home.path());
    const auto window = shown_window(x, client);
    ASSERT_TRUE(window) << client.said();
    ASSERT_TRUE(wait_until([&] { return !panel.items().isEmpty(); })) << client.said();
    const QString item = panel.items().front();
    ASSERT_TRUE(wait_until([&] { return client.said().find("[tray] Ready sent") != std::string::npos; }));

    // The host's click on the icon brings it back.
    ASSERT_NO_FATAL_FAILURE(
        closing_hides_into_the_tray(x, *window, client, [&] { quorvane::testing::activate_item(panel.bus(), item); }));
    // Hidden, a second start with a link brings it back.
    ASSERT_NO_FATAL_FAILURE(a_second_start_brings_it_back(x, *window, home, {"ozmira://join/from-the-tray"}));

    // The menu's "Quit" quits, with the window hidden.
    x.send_delete(*window);
    ASSERT_TRUE(wait_until([&] { return !x.viewable(*window); }));
    const auto ids = quorvane::testing::menu_ids(panel.bus(), item);
    ASSERT_TRUE(ids.contains("Quit"));
    quorvane::testing::click_menu_entry(panel.bus(), item, ids.at("Quit"));
    EXPECT_EQ(client.exit_code(5s), 0) << client.said();
    EXPECT_FALSE(home.instance_socket());
}

// The tray on the X road: the icon docks in the notification area, closing hides the window,
// a double click on the icon and a second start bring it back.
TEST_F(DesktopSession, WithAnXNotificationAreaClosingHidesIntoTheTray) {
    quorvane::testing::TrayHost host(display_name);
    ASSERT_TRUE(host.holding());
    XLook x;
    Home home;
    Client client(home.path());
    const auto window = shown_window(x, client);
    ASSERT_TRUE(window) << client.said();
    ASSERT_TRUE(wait_until([&] { return !host.docked().empty(); })) << client.said();
    const xcb_window_t icon = host.docked().front();
    ASSERT_TRUE(wait_until([&] { return client.said().find("[tray] Ready sent") != std::string::npos; }));

    ASSERT_NO_FATAL_FAILURE(closing_hides_into_the_tray(x, *window, client, [&] { host.double_click(icon); }));
    ASSERT_NO_FATAL_FAILURE(a_second_start_brings_it_back(x, *window, home));

    // Hidden again, the icon's own menu: its last entry, "Quit", quits.
    x.send_delete(*window);
    ASSERT_TRUE(wait_until([&] { return !x.viewable(*window); }));
    host.click(icon, 3);
    std::optional<xcb_window_t> menu;
    ASSERT_TRUE(wait_until([&] { return (menu = x.popup_of(client.pid())).has_value(); })) << client.said();
    const auto [width, height] = x.size_of(*menu);
    host.click(*menu, 1, static_cast<std::int16_t>(width / 2), static_cast<std::int16_t>(height * 3 / 4));
    EXPECT_EQ(client.exit_code(5s), 0) << client.said();
    EXPECT_FALSE(home.instance_socket());
}

namespace {

namespace fx = quorvane::fixtures;

// The requests the backend heard, one a line, for a failure's message.
std::string requests_seen(const fx::LoopbackBackend& backend) {
    std::string seen = "\nthe backend heard:";
    for (const auto& r : backend.requests()) seen += "\n  " + r.method + " " + r.target;
    return seen;
}

// Who the backend lists in the voice room of `channel`, asked with a session of `user_id`'s own.
std::vector<std::string> voice_members(fx::LoopbackBackend& backend, const std::string& user_id,
                                       const std::string& channel) {
    const std::string token = "token-asking-" + user_id;
    backend.with_data([&](fx::BackendData& data) {
        if (!std::ranges::any_of(data.world.sessions, [&](const auto& s) { return s.token == token; }))
            data.world.add_session(user_id, token);
    });
    namespace q = quorvane;
    q::runtime::Runtime rt(1);
    auto client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
    q::client::set_session_token(*client, token);
    q::api::BackendObject args{{"sessionToken", q::api::BackendValue(token)},
                               {"conversationId", q::api::BackendValue(channel)}};
    q::client::BackendCall call{"voice:listInChannel", std::move(args), client};
    auto outcome =
        q::runtime::asio::co_spawn(rt.executor(), q::client::call_backend(std::move(call)), q::runtime::asio::use_future).get();
    std::vector<std::string> ids;
    const q::api::BackendArray* rows = outcome ? outcome->value.as_array() : nullptr;
    for (const q::api::BackendValue& row : rows ? *rows : q::api::BackendArray{}) {
        const q::api::BackendObject* o = row.as_object();
        const auto user = o ? o->find("userId") : q::api::BackendObject::const_iterator{};
        if (o && user != o->end())
            if (const std::string* id = user->second.as_string()) ids.push_back(*id);
    }
    return ids;
}

}  // namespace

// A voice room of two real programs on a private sound server: Cara's program is killed, so
// that no leave is sent and only its connections close. The backend drops her from the room
// within 15 s, no leave request of hers ever reached it, and Ann's program stays in the room.
TEST_F(DesktopSession, AMemberWhoseProgramIsKilledIsDroppedFromTheVoiceRoom) {
    // The sound server's variables go to the programs started below, and back after the case.
    EnvGuard restored[] = {
        {"PULSE_SERVER", std::getenv("PULSE_SERVER")},       {"PULSE_CLIENTCONFIG", std::getenv("PULSE_CLIENTCONFIG")},
        {"PULSE_RUNTIME_PATH", std::getenv("PULSE_RUNTIME_PATH")}, {"PULSE_STATE_PATH", std::getenv("PULSE_STATE_PATH")},
        {"XDG_RUNTIME_DIR", std::getenv("XDG_RUNTIME_DIR")}};
    auto started = quorvane::testing::PulseServer::start();
    ASSERT_TRUE(started) << started.error();
    const std::unique_ptr<quorvane::testing::PulseServer> pulse(*started);
    pulse->load_standard_devices();

    fx::LoopbackBackend backend;
    fx::add_every_route(backend);
    const std::string lounge = "ch-lounge";
    backend.with_data([&](fx::BackendData& data) {
        auto& store = data.world.server_store;
        store.servers.push_back({{"id", "srv-owls"}, {"name", "Night Owls"}, {"owner_id", "u-ann"},
                                 {"invite_code", "inv-owls"}, {"created_at", 1700000000000}});
        store.roles.push_back({{"id", "role-srv-owls"}, {"server_id", "srv-owls"}, {"name", "everyone"},
                               {"color", ""}, {"position", 0}, {"permissions", 16}});
        store.channels.push_back({{"id", lounge}, {"server_id", "srv-owls"}, {"name", "Lounge"},
                                  {"channel_type", "voice"}, {"position", 0}});
        fx::World::Conversation room;
        room.id = lounge;
        room.kind = "channel";
        room.title = "Lounge";
        for (const char* user : {"ann", "cara"}) {
            data.world.add_user(std::string("u-") + user, user, std::string("token-") + user,
                                {{"email", std::string(user) + "@example.org"}, {"email_verified", true}});
            store.members.push_back({{"server_id", "srv-owls"}, {"user_id", std::string("u-") + user},
                                     {"role_ids", fx::Json::array()}, {"username", user}, {"display_name", user}});
            room.members.push_back(std::string("u-") + user);
        }
        data.world.conversations.push_back(room);
    });

    XLook x;
    struct Member {
        Member(const char* n, int y) : name(n), channel_y(y) {}
        const char* name;
        int channel_y;  // the voice channel's row: the owner's sidebar has its buttons above it
        Home home;
        std::unique_ptr<Client> client;
        xcb_window_t window = 0;
    };
    Member ann("ann", 229), cara("cara", 172);
    const auto click = [](xcb_window_t w, int x_at, int y_at) {
        run_tool({"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(x_at), std::to_string(y_at),
                  "click", "1"});
    };
    // Each in turn starts, opens the server from the rail and its voice channel from the
    // sidebar, which joins the room, and is then minimised: the two windows would overlap.
    for (Member* m : {&ann, &cara}) {
        SCOPED_TRACE(m->name);
        ASSERT_TRUE(m->home.save_session(std::string("token-") + m->name));
        m->client = std::make_unique<Client>(
            m->home.path(), std::vector<std::string>{},
            std::map<std::string, std::string>{{"API_URL", backend.base_url()}, {"DBUS_SESSION_BUS_ADDRESS", ""}});
        const auto window = shown_window(x, *m->client);
        ASSERT_TRUE(window) << m->client->said();
        m->window = *window;
        const std::string id = std::string("u-") + m->name;
        ASSERT_TRUE(wait_until(
            [&] {
                click(m->window, 36, 106);
                click(m->window, 145, m->channel_y);
                return wait_until([&] { return std::ranges::count(voice_members(backend, "u-ann", lounge), id) == 1; }, 3s);
            },
            30s))
            << m->client->said() << requests_seen(backend);
        run_tool({"xdotool", "windowminimize", "--sync", std::to_string(m->window)});
    }

    backend.clear_requests();
    ::kill(cara.client->pid(), SIGKILL);
    EXPECT_TRUE(wait_until([&] { return std::ranges::count(voice_members(backend, "u-ann", lounge), "u-cara") == 0; }, 15s))
        << "Cara is still listed in the room 15 s after her program was killed";
    for (const auto& r : backend.requests())
        EXPECT_FALSE(r.method == "POST" && r.target == "/conversations/" + lounge + "/voice/leave") << r.target;
    EXPECT_EQ(std::ranges::count(voice_members(backend, "u-ann", lounge), "u-ann"), 1);
    EXPECT_TRUE(ann.client->running()) << ann.client->said();
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == '\0') {
        std::fprintf(stderr, "run under dbus-run-session\n");
        return 1;
    }
    bus_address = bus;
    return RUN_ALL_TESTS();
}
