// The real program signed in with a server's channel open, on screens small or scaled under a
// window manager (openbox), read through its accessibility tree as a screen reader reads it (a
// private session bus with the desktop's accessibility bus launcher): the composer's field keeps
// a usable width with the emoji button beside it, not over it, the header shows the channel's
// whole name and the user bar the user's whole name.
#include "every_route.hpp"
#include "loopback_backend.hpp"
#include "platform/process.hpp"
#include "real_program.hpp"
#include "util/environment.hpp"
#include "wait_until.hpp"
#include "x_desktop.hpp"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRect>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// A namespace of its own: the file shares a unit with the other program tests.
namespace window_layout {

namespace fs = std::filesystem;
namespace fx = quorvane::fixtures;
namespace platform = quorvane::platform;
using namespace std::chrono_literals;

using quorvane::testing::wait_until;

// The processes below `pid` (its children, theirs, ...), read from /proc.
std::vector<pid_t> descendants(pid_t pid) {
    std::vector<pid_t> found;
    std::vector<pid_t> parents{pid};
    while (!parents.empty()) {
        const pid_t parent = parents.back();
        parents.pop_back();
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const auto close = line.rfind(')');
            if (close == std::string::npos) continue;
            // After the name: the state, then the parent's id.
            std::istringstream rest(line.substr(close + 2));
            char state = 0;
            long ppid = 0;
            rest >> state >> ppid;
            if (ppid == parent) {
                found.push_back(static_cast<pid_t>(std::stol(name)));
                parents.push_back(found.back());
            }
        }
    }
    return found;
}

// A session bus of the test's own with the desktop's accessibility bus on it (at-spi's launcher,
// which starts that bus and its registry): the program puts its tree there. Everything it
// started ends with it.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const fs::path& home) : socket_(home / "session-bus") {
        const std::string address = "unix:path=" + socket_.string();
        if (auto pid = platform::spawn_program({"dbus-daemon", "--session", "--nofork", "--address=" + address})) bus_ = *pid;
        if (bus_ <= 0 || !wait_until([&] { return fs::exists(socket_); }, 10s)) return;
        session_address_ = address;
        EnvGuard session("DBUS_SESSION_BUS_ADDRESS", address.c_str());
        EnvGuard user_home("HOME", home.c_str());
        EnvGuard run("XDG_RUNTIME_DIR", (home / "run").c_str());
        if (auto pid = platform::spawn_program({"/usr/libexec/at-spi-bus-launcher", "--launch-immediately"})) launcher_ = *pid;
        if (launcher_ <= 0) return;
        const auto session_bus = QDBusConnection::connectToBus(QString::fromStdString(address), "window-layout-session");
        wait_until(
            [&] {
                const auto reply = session_bus.call(
                    QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
                if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
                a11y_address_ = reply.arguments().first().toString();
                return !a11y_address_.isEmpty();
            },
            10s);
        QDBusConnection::disconnectFromBus("window-layout-session");
    }
    ~AccessibilityBus() {
        if (launcher_ > 0) {
            const auto below = descendants(launcher_);
            ::kill(launcher_, SIGTERM);
            platform::wait_program(launcher_);
            for (pid_t p : below) ::kill(p, SIGTERM);
        }
        if (bus_ > 0) {
            ::kill(bus_, SIGTERM);
            platform::wait_program(bus_);
        }
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool up() const { return !a11y_address_.isEmpty(); }
    const std::string& session_address() const { return session_address_; }
    const QString& address() const { return a11y_address_; }

private:
    fs::path socket_;
    pid_t bus_ = -1;
    pid_t launcher_ = -1;
    std::string session_address_;
    QString a11y_address_;
};

// One node of the program's accessibility tree, shown on the screen.
struct Node {
    QString path;
    QString name;
    unsigned role = 0;
    QRect extents;  // in the window's own pixels, on the screen
};

constexpr unsigned role_push_button = 43;  // AT-SPI's roles
constexpr unsigned role_label = 29;
constexpr unsigned role_frame = 23;
constexpr unsigned role_entry = 61;
constexpr unsigned state_showing = 25;

// The program's tree on the accessibility bus, read as a screen reader reads it.
class Tree {
public:
    Tree(const QString& address, pid_t pid) : bus_(QDBusConnection::connectToBus(address, "window-layout-a11y")) {
        const auto names = bus_.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                                    "org.freedesktop.DBus", "ListNames"));
        for (const QString& name : names.arguments().value(0).toStringList()) {
            if (!name.startsWith(':')) continue;
            auto ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                                      "GetConnectionUnixProcessID");
            ask << name;
            const auto owner = bus_.call(ask);
            if (owner.type() == QDBusMessage::ReplyMessage && owner.arguments().value(0).toUInt() == static_cast<unsigned>(pid))
                service_ = name;
        }
    }
    ~Tree() { QDBusConnection::disconnectFromBus("window-layout-a11y"); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    bool found() const { return !service_.isEmpty(); }

    //! Every node shown now, depth first.
    std::vector<Node> shown() {
        std::vector<Node> out;
        walk("/org/a11y/atspi/accessible/root", out, 0);
        return out;
    }
    //! The first shown node named `name` (with `role`, when given).
    std::optional<Node> named(const QString& name, std::optional<unsigned> role = std::nullopt) {
        for (auto& node : shown())
            if (node.name == name && (!role || node.role == *role)) return node;
        return std::nullopt;
    }
    //! Presses `node` as a screen reader's user does (its first action).
    bool press(const Node& node) {
        auto call = QDBusMessage::createMethodCall(service_, node.path, "org.a11y.atspi.Action", "DoAction");
        call << 0;
        return bus_.call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    QDBusMessage ask(const QString& path, const char* interface, const char* method, const QVariantList& args = {}) {
        auto call = QDBusMessage::createMethodCall(service_, path, interface, method);
        call.setArguments(args);
        return bus_.call(call);
    }
    void walk(const QString& path, std::vector<Node>& out, int depth) {
        if (depth > 64) return;
        const auto state = ask(path, "org.a11y.atspi.Accessible", "GetState");
        if (state.type() != QDBusMessage::ReplyMessage) return;
        std::vector<unsigned> words;
        const auto state_arg = state.arguments().value(0).value<QDBusArgument>();
        state_arg.beginArray();
        while (!state_arg.atEnd()) {
            unsigned word = 0;
            state_arg >> word;
            words.push_back(word);
        }
        state_arg.endArray();
        const bool root = depth == 0;
        const bool showing = words.size() > state_showing / 32 && (words[state_showing / 32] >> (state_showing % 32) & 1u);
        if (!root && !showing) return;
        Node node{path, {}, 0, {}};
        const auto name = ask(path, "org.freedesktop.DBus.Properties", "Get", {"org.a11y.atspi.Accessible", "Name"});
        node.name = name.arguments().value(0).value<QDBusVariant>().variant().toString();
        node.role = ask(path, "org.a11y.atspi.Accessible", "GetRole").arguments().value(0).toUInt();
        const auto extents = ask(path, "org.a11y.atspi.Component", "GetExtents", {QVariant::fromValue(0u)});
        if (extents.type() == QDBusMessage::ReplyMessage) {
            const auto box = extents.arguments().value(0).value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            box.beginStructure();
            box >> x >> y >> w >> h;
            box.endStructure();
            node.extents = QRect(x, y, w, h);
        }
        if (!root) out.push_back(node);
        const auto children = ask(path, "org.a11y.atspi.Accessible", "GetChildren");
        const auto list = children.arguments().value(0).value<QDBusArgument>();
        std::vector<QString> paths;
        list.beginArray();
        while (!list.atEnd()) {
            QString service;
            QDBusObjectPath child;
            list.beginStructure();
            list >> service >> child;
            list.endStructure();
            paths.push_back(child.path());
        }
        list.endArray();
        for (const auto& child : paths) walk(child, out, depth + 1);
    }

    QDBusConnection bus_;
    QString service_;
};

constexpr int least_field_width = 160;

// What the test measures in one reading of the tree.
struct Reading {
    std::optional<Node> window, field, hint, emoji, title, after_title, name, microphone;
    std::string seen;  // every node, for a failure's message

    bool complete() const { return window && field && hint && emoji && title && after_title && name && microphone; }
    bool usable(std::optional<int> roomy_title, std::optional<int> roomy_name) const {
        return field->extents.width() >= least_field_width && emoji->extents.left() >= field->extents.right() &&
               emoji->extents.left() >= hint->extents.right() && window->extents.contains(emoji->extents) &&
               title->extents.width() >= roomy_title.value_or(0) && title->extents.right() <= after_title->extents.left() &&
               name->extents.width() >= roomy_name.value_or(0) && name->extents.right() <= microphone->extents.left();
    }
};

Reading read(const std::vector<Node>& nodes) {
    Reading r;
    for (const auto& n : nodes)
        r.seen += "\n  " + std::to_string(n.role) + " \"" + n.name.toStdString() + "\" " + std::to_string(n.extents.x()) + "," +
                  std::to_string(n.extents.y()) + " " + std::to_string(n.extents.width()) + "x" +
                  std::to_string(n.extents.height());
    const auto first = [&](const std::function<bool(const Node&)>& which) {
        const auto it = std::find_if(nodes.begin(), nodes.end(), which);
        return it == nodes.end() ? std::optional<Node>() : std::optional<Node>(*it);
    };
    r.window = first([](const Node& n) { return n.role == role_frame; });
    r.field = first([](const Node& n) { return n.role == role_entry; });
    r.hint = first([&](const Node& n) { return r.field && n.role == role_label && n.name == r.field->name; });
    r.emoji = first([](const Node& n) { return n.role == role_push_button && n.name == "Emoji"; });
    r.title = first([](const Node& n) { return n.role == role_label && n.name == "general"; });
    // The header's first control after the title, whichever stands there at this width.
    for (const auto& n : nodes) {
        if (!r.title || n.role != role_push_button || std::abs(n.extents.center().y() - r.title->extents.center().y()) > 4 ||
            n.extents.left() < r.title->extents.left())
            continue;
        if (!r.after_title || n.extents.left() < r.after_title->extents.left()) r.after_title = n;
    }
    r.name = first([](const Node& n) { return n.role == role_label && n.name == "Alice Andersen"; });
    r.microphone = first([](const Node& n) { return n.role == role_push_button && n.name == "Microphone"; });
    return r;
}

TEST(WindowLayout, AChannelStaysUsableOnSmallAndScaledScreens) {
    struct Row {
        const char* screen;
        const char* scale;
    } rows[] = {
        {"1366x768x24", "1"},
        {"1600x1000x24", "2"},
        {"1280x720x24", "1.5"},
    };
    std::optional<int> roomy_title, roomy_name;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.screen) + " at scale " + row.scale);
        quorvane::testing::ManagedDesktop desktop(row.screen);
        if (!desktop.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
        ASSERT_TRUE(desktop.managed()) << "openbox did not take the display";
        quorvane::testing::ProgramHome home;
        AccessibilityBus a11y(home.path());
        if (!a11y.up()) QUORVANE_ENVIRONMENT_MISSING("no accessibility bus (at-spi2-core)");

        fx::LoopbackBackend backend;
        fx::add_every_route(backend);
        backend.with_data([](fx::BackendData& data) {
            data.world.add_user("u-alice", "alice", "token-alice",
                                {{"email", "alice@example.org"}, {"email_verified", true}, {"display_name", "Alice Andersen"}});
            auto& store = data.world.server_store;
            store.servers.push_back({{"id", "srv-garden"}, {"name", "Garden club"}, {"owner_id", "u-alice"},
                                     {"invite_code", "inv-garden"}, {"created_at", 1700000000000}});
            store.roles.push_back({{"id", "role-srv-garden"}, {"server_id", "srv-garden"}, {"name", "everyone"}, {"color", ""},
                                   {"position", 0}, {"permissions", 16}});
            store.channels.push_back({{"id", "ch-srv-garden"}, {"server_id", "srv-garden"}, {"name", "general"},
                                      {"channel_type", "text"}, {"position", 0}});
            store.members.push_back({{"server_id", "srv-garden"}, {"user_id", "u-alice"}, {"role_ids", fx::Json::array()},
                                     {"username", "alice"}, {"display_name", "Alice Andersen"}});
        });
        ASSERT_TRUE(home.save_session("token-alice"));
        quorvane::testing::RealProgram program(home.path(), {{"API_URL", backend.base_url()},
                                                             {"DISPLAY", desktop.display()},
                                                             {"QT_QPA_PLATFORM", "xcb"},
                                                             {"QT_SCALE_FACTOR", row.scale},
                                                             {"DBUS_SESSION_BUS_ADDRESS", a11y.session_address()},
                                                             {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                                                             {"TESSALOY_RELAY", "ws://127.0.0.1:9"}});
        std::unique_ptr<Tree> tree;
        ASSERT_TRUE(wait_until(
            [&] {
                if (!tree || !tree->found()) tree = std::make_unique<Tree>(a11y.address(), program.pid());
                return tree->found() && tree->named("Garden club");
            },
            60s))
            << program.said();
        ASSERT_TRUE(tree->press(*tree->named("Garden club")));
        std::optional<Node> channel;
        ASSERT_TRUE(wait_until([&] { return (channel = tree->named("Channel general")).has_value(); }, 30s)) << program.said();
        ASSERT_TRUE(tree->press(*channel));
        std::optional<Node> emoji;
        ASSERT_TRUE(wait_until([&] { return (emoji = tree->named("Emoji", role_push_button)).has_value(); }, 30s))
            << program.said();
        // The layout settles over a few frames (the view fades in, the member list arrives):
        // read until every measure holds, then say what the last reading showed.
        Reading r;
        wait_until(
            [&] {
                r = read(tree->shown());
                return r.complete() && r.usable(roomy_title, roomy_name);
            },
            20s);
        SCOPED_TRACE("the tree:" + r.seen);
        ASSERT_TRUE(r.complete());
        // The field takes a line of words beside the attach, voice-note, emoji and send buttons;
        // the emoji button stands after it and after the placeholder, inside the window.
        EXPECT_GE(r.field->extents.width(), least_field_width);
        EXPECT_GE(r.emoji->extents.left(), r.field->extents.right());
        EXPECT_GE(r.emoji->extents.left(), r.hint->extents.right()) << "the emoji button covers the placeholder";
        EXPECT_TRUE(r.window->extents.contains(r.emoji->extents));
        // The channel's name and the user's name are as wide as where the screen has room for
        // everything (the first row), before the header's buttons and the user bar's.
        if (!roomy_title) roomy_title = r.title->extents.width();
        if (!roomy_name) roomy_name = r.name->extents.width();
        EXPECT_GE(r.title->extents.width(), *roomy_title);
        EXPECT_LE(r.title->extents.right(), r.after_title->extents.left());
        EXPECT_GE(r.name->extents.width(), *roomy_name);
        EXPECT_LE(r.name->extents.right(), r.microphone->extents.left());
        EXPECT_TRUE(program.running()) << program.said();
    }
}

}  // namespace window_layout
