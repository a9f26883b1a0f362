/*
 * Runs up to three full clients in the test process against a loopback backend, and gives screen
 * tests the means to seed that backend, act as a user and read the result. A Core holds what one
 * run needs: a home, a relay, the backend, the first client and the real programs of other users.
 * Seeding writes into the backend's data, and many steps then push a socket frame to the clients.
 * Actions reach a client through its app channel or as events sent to its window. Homes set
 * process-wide variables, so the third client, the second and the core end in that order.
 */
#include "screen_harness.hpp"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QMediaDevices>
#include <QImage>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

#include <boost/asio/use_future.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "app/loop_observer.hpp"
#include "app/app_loop.hpp"
#include "app/desktop_notifications.hpp"
#include "app/network_thread.hpp"
#include "app/window_icon.hpp"
#include "every_route.hpp"
#include "loopback_backend.hpp"
#include "test_pki.hpp"
#include "net/client/client.hpp"
#include "net/dispatch/router.hpp"
#include "media/devices/pulse_server.hpp"
#include "media/devices/audio_device_list.hpp"
#include "media/devices/camera_scan.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/devices/qt_camera.hpp"
#include "fixtures/loop/held_camera.hpp"
#include "media/played_camera.hpp"
#include "util/environment.hpp"
#include "media/qr_pictures.hpp"
#include "platform/process.hpp"
#include "real_program.hpp"
#include "client_proxy.hpp"
#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "state/failure_lines.hpp"
#include "state/status_lines.hpp"
#include "state/toast_lines.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "ui/desktop_qt.hpp"
#include "ui/fonts.hpp"
#include "ui/images/bundled_images.hpp"
#include "util/env_guard.hpp"
#include "util/private_home.hpp"
#include "x_desktop.hpp"
#include "x_windows.hpp"

namespace quorvane::testing {

namespace {

namespace fx = fixtures;

//! The desktop of the tests: its open-file dialog answers at once with the file a test chose.
class ChosenFileDesktop : public platform::Desktop {
public:
    // The choice stays in force for later dialogs until it is replaced. An empty optional is
    // handed on as it is, and stands for a dialog closed without a file.
    void choose(std::optional<std::filesystem::path> path) {
        std::lock_guard lock(mutex_);
        chosen_ = std::move(path);
    }
    int shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    //! Hands the dialogs to the program's own from now on.
    void use_dialogs_of(std::shared_ptr<platform::Desktop> desktop) {
        std::lock_guard lock(mutex_);
        dialogs_ = std::move(desktop);
    }
    // Counts the dialog, copies what it needs under the lock and answers after letting go of it.
    // The answer is foreign code: if it came back into this object while the lock was held, it
    // would block on a mutex that cannot be locked twice. Dialogs passed on to the program's own
    // desktop are counted too.
    void pick_file(platform::FileFilter filter, platform::FileAnswer answer) override {
        std::optional<std::filesystem::path> chosen;
        std::shared_ptr<platform::Desktop> dialogs;
        {
            std::lock_guard lock(mutex_);
            ++shown_;
            // Copied, not moved out, so the next dialog gets the same file.
            chosen = chosen_;
            dialogs = dialogs_;
        }
        if (dialogs) dialogs->pick_file(std::move(filter), std::move(answer));
        else answer(std::move(chosen));
    }
    //! Lists the devices of Qt's device layer from now on, rather than none.
    void use_devices(std::shared_ptr<const media::AudioDeviceList> devices) {
        std::lock_guard lock(mutex_);
        devices_ = std::move(devices);
    }
    // Without a device list the answer is an empty list, the same as on a machine with no devices.
    std::vector<platform::AudioDeviceInfo> audio_inputs() const override {
        std::lock_guard lock(mutex_);
        return devices_ ? devices_->inputs() : std::vector<platform::AudioDeviceInfo>{};
    }
    std::vector<platform::AudioDeviceInfo> audio_outputs() const override {
        std::lock_guard lock(mutex_);
        return devices_ ? devices_->outputs() : std::vector<platform::AudioDeviceInfo>{};
    }

private:
    // Guards all the fields below, and is mutable because the const readers lock it as well.
    mutable std::mutex mutex_;
    std::shared_ptr<const media::AudioDeviceList> devices_;
    std::optional<std::filesystem::path> chosen_;
    std::shared_ptr<platform::Desktop> dialogs_;
    int shown_ = 0;
};

//! The loop's observer for screen tests: snapshots go through the real publisher to the bridge;
//! window commands are only recorded, so a quit never ends the test program.
class ScreenObserver : public app::LoopObserver {
public:
    ScreenObserver(ui::SnapshotPublisher::Deliver deliver, std::shared_ptr<ChosenFileDesktop> desktop,
                   platform::AudioHostHandle audio, const subscriptions::LiveTiming& timing)
        : publisher_(std::move(deliver)), desktop_(std::move(desktop)), audio_(std::move(audio)), timing_(timing) {}
    platform::DesktopHandle desktop() override { return desktop_; }
    subscriptions::LiveTiming timing() override { return timing_; }
    platform::AudioHostHandle audio() override { return audio_; }
    // Hands out a shared handle under the lock. Whoever already holds one keeps the old camera
    // after use_camera(); the next call gets the new one.
    platform::InviteCameraHandle camera() override {
        std::lock_guard lock(mutex_);
        return camera_;
    }
    void use_camera(platform::InviteCameraHandle camera) {
        std::lock_guard lock(mutex_);
        camera_ = std::move(camera);
    }
    void window_command(std::uint8_t command) override {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
    }
    void step_begin(const StateMsg& msg) override { publisher_.step_begin(msg); }
    void publish_snapshot(const AppState& state) override { publisher_.publish(state); }
    void step_done(const AppState& state) override { publisher_.step_done(state); }
    // Returns a copy taken under the lock, so the caller can walk it while the loop goes on adding
    // commands.
    std::vector<std::uint8_t> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    ui::SnapshotPublisher publisher_;
    std::shared_ptr<ChosenFileDesktop> desktop_;
    platform::AudioHostHandle audio_;
    subscriptions::LiveTiming timing_;
    mutable std::mutex mutex_;
    // Until a test gives it pictures, the camera shows nothing: the test reports for it.
    platform::InviteCameraHandle camera_ = std::make_shared<HeldCamera>();
    std::vector<std::uint8_t> commands_;
};

// Accepts a window or an item placed in one, so callers can pass whichever they have. An item
// outside a scene, another kind of object or null gives null.
QWindow* window_of(QObject* target) {
    if (auto* window = qobject_cast<QWindow*>(target)) return window;
    if (auto* item = qobject_cast<QQuickItem*>(target)) return item->window();
    return nullptr;
}

// Draws the scene afresh and returns its pixels. Anything that is not in a Quick window gives a
// null image, in which no point is valid; the pixel checks below rely on that to fail rather than
// read.
QImage render(QObject* target) {
    auto* window = qobject_cast<QQuickWindow*>(window_of(target));
    return window != nullptr ? window->grabWindow() : QImage();
}

// The window shows what the user created as soon as the backend announces it. An untrusted
// backend serves TLS with a certificate of an authority the client has never heard of.
fx::LoopbackBackend::Options announcing(bool untrusted_tls = false) {
    fx::LoopbackBackend::Options options;
    options.announce_writes = true;
    if (untrusted_tls) options.tls = fx::make_test_pki({"localhost"}, {"127.0.0.1"}).server;
    return options;
}

}  // namespace

// One client: the bridge, the observer that delivers to it and the core's thread, and the desktop
// whose file dialog answers with the file a test chose. They end in reverse: the loop stops
// before the bridge it delivers to.
struct ScreenHarness::Client {
    std::shared_ptr<ChosenFileDesktop> desktop = std::make_shared<ChosenFileDesktop>();
    std::unique_ptr<ui::UiBridge> bridge;
    std::optional<runtime::Sender<StateMsg>> sender;  // the app channel, as the link listener has it
    std::unique_ptr<ScreenObserver> observer;
    std::unique_ptr<app::NetworkThread> thread;

    // Wires one client together. The sending end of the channel is shared by the test, the bridge
    // and the thread, while the receiving end moves into the thread alone. The start files are
    // read here, once, so whatever a test wants the client to find must be on disk before this
    // runs.
    Client(const std::string& api_url, const std::filesystem::path& data_dir,
           const subscriptions::LiveTiming& timing = subscriptions::shipped_timing) {
        auto [tx, rx] = runtime::make_channel<StateMsg>();
        sender.emplace(tx);
        bridge = std::make_unique<ui::UiBridge>(tx);
        // The client's own microphone layer: a machine without a microphone gives the real answer.
        observer = std::make_unique<ScreenObserver>(ui::deliver_to(bridge.get()), desktop,
                                                    std::make_shared<media::QtAudioHost>(), timing);
        // The thread gets the observer by reference and calls into it, so it is built after the
        // observer and must be gone before it.
        thread = std::make_unique<app::NetworkThread>(api_url, app::read_start_files(data_dir), std::move(rx), tx, *observer, 2);
    }
    ~Client() {
        // The thread goes first because its loop still delivers through the observer to the
        // bridge. Dropping the bridge before that would leave the loop calling into a dead object.
        thread->stop();
        thread.reset();
        // A window of the test may still bind to the interface until the event loop runs again.
        bridge.release()->deleteLater();
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
};

// A real program of another user in a home of its own, signed in with a session saved there.
struct ProgramRun {
    // Declared before the program, so the folder outlives the object that runs a process in it.
    ProgramHome home;
    std::unique_ptr<RealProgram> run;
};

// Members in the order they must start; they end in reverse: the client stops before the
// backend, and the home whose variables point the core at its folder goes last.
struct ScreenHarness::Core {
    PrivateHome home;
    // The update server, when a test serves one: the backend's folder, named by the environment
    // that the update check reads at every check.
    std::optional<EnvGuard> update_server;
    // The live links of direct conversations go to a relay of the test's own, so nothing leaves
    // the machine, and it pairs no one: a client stopped while its link is connected takes the
    // program down, and the screen tests stop clients at every restart. It runs on a runtime of
    // its own and ends after the clients. A test that asks for pairing ends the links itself.
    // stop_relay() ends the runtime, which closes the relay's open connections as its process's
    // end would.
    bool pair_links = false;
    // This flag and pair_links stand above the relay and the backend because the initialisers of
    // those two read them. Members start in the order they are declared, whatever order the
    // constructor lists, so moving the flags down would let the relay and the backend read values
    // not yet set.
    bool untrusted_tls = false;
    std::unique_ptr<runtime::Runtime> relay_runtime = std::make_unique<runtime::Runtime>(1);
    std::unique_ptr<tessaloy::test::TestRelay> relay = std::make_unique<tessaloy::test::TestRelay>(
        runtime::asio::make_strand(relay_runtime->executor()), tessaloy::test::RelayScript{.greeting = {}, .pair = pair_links});
    // A copy of its own, since start_program() still needs the address after stop_relay() has
    // dropped the relay.
    std::string relay_url = relay->base_url();
    EnvGuard relay_env{"TESSALOY_RELAY", relay_url.c_str()};
    fx::LoopbackBackend backend{announcing(untrusted_tls)};
    std::unique_ptr<Client> client;
    // The real programs of other users: killed before the backend and relay they talk to go.
    std::map<QString, std::unique_ptr<ProgramRun>> programs;

    // By the time the body runs, the members have started the home, the relay and the backend. The
    // body then writes the given files, adds the routes and, if asked, takes the backend away. The
    // client comes last, because it reads its files and may call the backend as soon as it exists.
    Core(const QVariantMap& files, bool pair, bool untrusted, bool away) : pair_links(pair), untrusted_tls(untrusted) {
        std::filesystem::create_directories(home.data_dir());
        for (auto it = files.begin(); it != files.end(); ++it) {
            const auto path = home.data_dir() / it.key().toStdString();
            // A key may name a file in a subfolder, so the folders above it are made first.
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << it.value().toString().toStdString();
        }
        fx::add_every_route(backend);
        if (away) backend.go_away();
        client = std::make_unique<Client>(backend.base_url(), home.data_dir());
    }
};

// The second client's home: its data folder is its own, handed to its core, and its end puts the
// first home's variables back. The key file of the protected files stays the first home's: the
// environment is the process's, and a client that sealed its files under the key file of a home
// that has gone could open none of them again (a link that starts anew reads the identity again).
// A second client behind a proxy reaches the backend through it alone; the proxy ends last.
struct ScreenHarness::Second {
    // Reads the variable before the home below changes it; the order of these members is what
    // makes that work. An unset variable is kept as an empty text and passed on to the guard as
    // null, not as an empty path.
    std::string keyring_home = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    PrivateHome home;
    EnvGuard keyring{"XDG_DATA_HOME", keyring_home.empty() ? nullptr : keyring_home.c_str()};
    std::unique_ptr<fx::ClientProxy> proxy;
    Client client;
    Second(const std::string& api_url, const subscriptions::LiveTiming& timing) : client(api_url, home.data_dir(), timing) {}
    // The address comes from the member, as the parameter is already null after the move. That
    // holds because the proxy is declared before the client and so starts first.
    Second(std::unique_ptr<fx::ClientProxy> network, const subscriptions::LiveTiming& timing)
        : proxy(std::move(network)), client(proxy->base_url(), home.data_dir(), timing) {}
};

namespace {

// The engine knows one image provider by the client's id; with two clients it reads the shelves
// of both (the first's first). A provider's shelves never change: a new client gets a new provider.
class ShelvesProvider : public QQuickImageProvider {
public:
    // Expects at least one shelf, since the answer for an unknown id comes from the first reader.
    explicit ShelvesProvider(const std::vector<std::shared_ptr<ui::ImageShelf>>& shelves)
        : QQuickImageProvider(QQuickImageProvider::Image) {
        for (const auto& shelf : shelves) readers_.push_back({shelf, std::make_unique<ui::ImageProvider>(shelf)});
    }
    // Asks each shelf in turn whether it has the id and lets the provider of the first that does
    // answer the request. If none has it, the first client's provider answers, so a missing
    // picture looks the same as with one client.
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override {
        for (const auto& [shelf, provider] : readers_) {
            if (!shelf->take(id).isNull()) return provider->requestImage(id, size, requested_size);
        }
        return readers_.front().second->requestImage(id, size, requested_size);
    }

private:
    // Each shelf is paired with a provider reading that same shelf; the shelf serves for the test,
    // the provider for the answer.
    std::vector<std::pair<std::shared_ptr<ui::ImageShelf>, std::unique_ptr<ui::ImageProvider>>> readers_;
};

}  // namespace

// A window whose icon follows a bridge's unread flag, and the icon that does it; the bridge's
// callback holds the icon too, so either may go first.
struct ScreenHarness::WatchedIcon {
    QPointer<QWindow> window;
    std::shared_ptr<app::WindowIcon> icon;
};

// Does nothing when the target has no window, or when the second client is asked for and there is
// none. The callback belongs to the bridge of the moment, so after a restart the test has to call
// this again for the new client.
void ScreenHarness::follow_unread_icon(QObject* target, bool second) {
    QWindow* window = window_of(target);
    ui::UiBridge* bridge = second ? (second_ ? second_->client.bridge.get() : nullptr) : core_->client->bridge.get();
    if (window == nullptr || bridge == nullptr) return;
    auto icon = std::make_shared<app::WindowIcon>();
    // The window is held by a guarded pointer that turns null when the window is destroyed; a late
    // change of the flag is then ignored.
    bridge->on_unread([icon, watched = QPointer<QWindow>(window)](bool unread) {
        if (watched) icon->apply(*watched, unread);
    });
    watched_icons_.push_back({window, std::move(icon)});
}

// Tells which icon the window has by comparing cache keys: copies of one QIcon share a key, so an
// equal key means that this very icon was set. A window that is not followed, or that has some
// other icon, gives an empty text.
QString ScreenHarness::window_icon(QObject* target) const {
    const QWindow* window = window_of(target);
    for (const auto& w : watched_icons_) {
        // Nothing decoded yet: nothing set either.
        if (w.window.data() != window || !w.icon->decoded()) continue;
        const qint64 key = window->icon().cacheKey();
        if (key == w.icon->icon(true).cacheKey()) return QStringLiteral("unread");
        if (key == w.icon->icon(false).cacheKey()) return QStringLiteral("normal");
    }
    return {};
}

// What the clients asked the desktop to show; the sink runs on their workers.
struct ScreenHarness::Notified {
    // The sink runs on the clients' workers while the test reads the lists, so both sides take
    // this mutex.
    mutable std::mutex mutex;
    std::vector<platform::DesktopNotification> shown;
    std::vector<std::string> withdrawn;  // the tags taken back, in order
};

// Sets up what lasts across restarts, then builds the first core through restart(). Most other
// methods use core_ without a check, which holds because it is filled before the constructor
// returns.
ScreenHarness::ScreenHarness(QQmlEngine* engine) : engine_(engine), notified_(std::make_shared<Notified>()) {
    // The sink shares ownership of the lists, so a notification that arrives late still finds
    // them. A withdrawal adds its tag to the second list and leaves the first as it is; the shown
    // list thus keeps what was ever shown, not what is still up.
    platform::set_notification_sink([notified = notified_](platform::DesktopNotification n) {
        std::lock_guard lock(notified->mutex);
        if (n.withdraw)
            notified->withdrawn.push_back(std::move(n.tag));
        else
            notified->shown.push_back(std::move(n));
    });
    // Qt's device layer binds to the sound server it finds first: the private one must be up
    // before the first client brings that layer up.
    if (qEnvironmentVariableIsSet("QUORVANE_TEST_PULSEAUDIO")) start_private_audio();
    restart();
}

ScreenHarness::~ScreenHarness() {
    // The sink is process-wide, so it is emptied here rather than left collecting for a harness
    // that has gone.
    platform::set_notification_sink({});
    // The next file's clients must not find this file's display.
    if (x_server_) unsetenv("DISPLAY");
}

// Starts the private display at the first call and returns its name; later calls return the same
// one. A failed start is remembered as well: the server object stays, so later calls give an empty
// text without another try.
QString ScreenHarness::start_x_desktop() {
    if (!x_server_) {
        x_server_ = std::make_unique<XServer>();
        if (!x_server_->started()) return {};
        // Screen sharing reads the X server of DISPLAY; a Wayland desktop around the tests would
        // hide the windows from it.
        setenv("DISPLAY", x_server_->display().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
        x_windows_ = std::make_unique<XWindows>(x_server_->display());
    }
    // The order of the two tests matters. After a failed start there is no x_windows_ object, and
    // the first test keeps the second from touching it.
    return x_server_->started() && x_windows_->connected() ? QString::fromStdString(x_server_->display()) : QString();
}

// Starts the display if need be and returns the window as a text id: window 0x2a becomes
// "window:0x2a". X11 positions and sizes have 16 bits, hence the casts; the arguments must fit in
// that range. An empty text means there is no display.
QString ScreenHarness::show_pattern_window(const QString& title, int x, int y, int width, int height) {
    if (start_x_desktop().isEmpty()) return {};
    const auto window = x_windows_->show(title.toStdString(), static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                                         static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    // The longest id takes 18 bytes: nine for "window:0x", eight hex digits and the closing zero.
    char id[32];
    std::snprintf(id, sizeof id, "window:0x%x", window);
    return QString::fromLatin1(id);
}

// Compares the window's picture with the test pattern stretched over the given rectangle, whose
// place and size are in pixels of the grabbed image. All four points must match, so one wrong
// point is enough for false.
bool ScreenHarness::shows_pattern(QObject* target, int x, int y, int width, int height) {
    const QImage image = render(target);
    if (width <= 0 || height <= 0) return false;
    // The middle of each of the pattern's three parts, away from its edges and the pointer.
    const struct {
        double fx, fy;
    } spots[] = {{0.25, 0.3}, {0.25, 0.8}, {0.75, 0.3}, {0.8, 0.8}};
    for (const auto& spot : spots) {
        // With x 10, y 20, width 200 and height 100, the second spot is pixel (60, 100) of the
        // window. It is compared with the pattern's own point (50, 80), which leaves out the
        // rectangle's offset.
        const int px = x + static_cast<int>(spot.fx * width), py = y + static_cast<int>(spot.fy * height);
        // Also catches a target that could not be drawn, as a null image has no valid point.
        if (!image.valid(px, py)) return false;
        const auto want = pattern_at(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                                     static_cast<std::uint32_t>(spot.fx * width), static_cast<std::uint32_t>(spot.fy * height));
        const QColor got = image.pixelColor(px, py);
        const int diff[] = {got.red() - want[0], got.green() - want[1], got.blue() - want[2]};
        // Each colour channel may be off by up to 60 either way: 60 passes, 61 fails.
        for (const int d : diff)
            if (std::abs(d) > 60) return false;
    }
    return true;
}

// The object belongs to the running client and goes with it. After restarted() a test must fetch
// it again rather than keep the old pointer.
QObject* ScreenHarness::bridge() const { return &core_->client->bridge->window(); }

QObject* ScreenHarness::second_bridge() const { return second_ ? &second_->client.bridge->window() : nullptr; }

QObject* ScreenHarness::third_bridge() const { return third_ ? &third_->client.bridge->window() : nullptr; }

QString ScreenHarness::api_url() const { return QString::fromStdString(core_->backend.base_url()); }

// An empty variable counts as unset; both give the "screenshots" folder below the current
// directory.
QString ScreenHarness::screenshot_dir() const {
    const QByteArray dir = qgetenv("QUORVANE_SCREENSHOT_DIR");
    return dir.isEmpty() ? QDir::current().filePath(QStringLiteral("screenshots")) : QString::fromLocal8Bit(dir);
}

void ScreenHarness::restart() { restart_with_files({}); }

// Writes into the home of the running core. A client reads its start files when it is built, so
// follow this with restart_client(). A full restart() builds a new home, and the file would not be
// in it.
void ScreenHarness::write_data_file(const QString& name, const QString& text) {
    const auto path = core_->home.data_dir() / name.toStdString();
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text.toStdString();
}

void ScreenHarness::restart_with_files(const QVariantMap& files) { start_core(files, false); }

void ScreenHarness::restart_untrusted() { start_core({}, false, true); }

// Replaces everything: leftover audio modules are unloaded, the clients, backend and home end, and
// a new set starts. The two signals come last, when bridges and image providers are in place,
// because their listeners may use them at once.
void ScreenHarness::start_core(const QVariantMap& files, bool pair_links, bool untrusted_tls, bool backend_away) {
    while (!audio_modules_.empty()) unload_audio_module(static_cast<int>(audio_modules_.back()));
    // The homes' variables are put back newest first, before the new home sets its own.
    end_third();
    // Noted before the second client goes, since the signal about it is sent only at the end.
    const bool had_second = second_ != nullptr;
    second_.reset();
    // The old core must end before the new one is built. With a plain assignment the new home and
    // relay would set their variables first, and the old core's guards would then put older values
    // over them.
    core_.reset();
    core_ = std::make_unique<Core>(files, pair_links, untrusted_tls, backend_away);
    {
        // Cleared after the old clients have stopped, so nothing they showed or withdrew can turn
        // up in the new run.
        std::lock_guard lock(notified_->mutex);
        notified_->shown.clear();
        notified_->withdrawn.clear();
    }
    // Each client has a desktop of its own that starts without devices, so the list is handed over
    // after every start. It is null unless private audio came up.
    core_->client->desktop->use_devices(devices_);
    install_image_provider();
    if (had_second) emit second_changed();
    emit restarted();
}

void ScreenHarness::restart_client() { restart_client_with_timing(subscriptions::shipped_timing); }

// Changes this one interval and keeps the shipped values for the rest of the timing.
void ScreenHarness::restart_client_with_presence_refresh(int ms) {
    subscriptions::LiveTiming timing = subscriptions::shipped_timing;
    timing.presence_refresh = std::chrono::milliseconds(ms);
    restart_client_with_timing(timing);
}

// Replaces the first client and keeps the backend, its data and the home, so the new client finds
// what the old one saved. The third and second clients end too and are not started again.
void ScreenHarness::restart_client_with_timing(const subscriptions::LiveTiming& timing) {
    end_third();
    const bool had_second = second_ != nullptr;
    second_.reset();
    // Ended before the next line builds its successor, so that two clients never work on the same
    // data folder at once.
    core_->client.reset();
    core_->client = std::make_unique<Client>(core_->backend.base_url(), core_->home.data_dir(), timing);
    core_->client->desktop->use_devices(devices_);
    install_image_provider();
    if (had_second) emit second_changed();
    emit restarted();
}

void ScreenHarness::start_second() { start_second_with_timing(subscriptions::shipped_timing); }

// Puts a new second client in place of any earlier one, with a new home. The third goes first
// because its home was set up on top of the second's, and variables must be put back newest first.
// Unlike the first client, this one is given no device list, so its lists of microphones and
// speakers stay empty.
void ScreenHarness::start_second_with_timing(const subscriptions::LiveTiming& timing) {
    end_third();
    // Emptied before the assignment for the same reason as the core: the old home must restore its
    // variables before the new home records and changes them.
    second_.reset();
    second_ = std::make_unique<Second>(core_->backend.base_url(), timing);
    install_image_provider();
    emit second_changed();
}

// Only the second client's traffic passes through the proxy. A test can therefore disturb its
// network with second_network() and cut_second_network() while the first client stays connected.
void ScreenHarness::restart_two_behind_proxy() {
    restart();
    end_third();
    second_.reset();
    second_ = std::make_unique<Second>(std::make_unique<fx::ClientProxy>(core_->backend.port()), subscriptions::shipped_timing);
    install_image_provider();
    emit second_changed();
}

void ScreenHarness::second_network(const QString& mode) {
    // A second client started without a proxy has no network to change, so the call does nothing.
    if (!second_ || !second_->proxy) return;
    static const std::map<QString, fx::ClientProxy::Mode> modes{
        {QStringLiteral("pass"), fx::ClientProxy::Mode::Pass},
        {QStringLiteral("hold"), fx::ClientProxy::Mode::Hold},
        {QStringLiteral("refuse"), fx::ClientProxy::Mode::Refuse}};
    // An unknown mode is ignored and the proxy keeps the one it has.
    if (const auto it = modes.find(mode); it != modes.end()) second_->proxy->set_mode(it->second);
}

void ScreenHarness::cut_second_network() {
    if (second_ && second_->proxy) second_->proxy->cut();
}

// Can run with or without a second client, but starting, restarting or killing the second ends it.
// Its pictures are not added to the image provider, which reads the first two clients' shelves.
void ScreenHarness::start_third() {
    end_third();
    third_ = std::make_unique<Second>(core_->backend.base_url(), subscriptions::shipped_timing);
    emit third_changed();
}

void ScreenHarness::kill_third() { end_third(); }

// Ends the third client even when there is no second. The image provider is left as it is: it
// shares ownership of the ended client's shelf, so pictures still on screen can go on reading from
// it.
void ScreenHarness::kill_second() {
    end_third();
    if (!second_) return;
    second_.reset();
    emit second_changed();
}

void ScreenHarness::restart_with_backend_away() { start_core({}, false, false, true); }

// Sends the signal only if a third client was running, so callers can use this freely as a first
// step.
void ScreenHarness::end_third() {
    if (!third_) return;
    third_.reset();
    emit third_changed();
}

void ScreenHarness::restart_two() {
    restart();
    start_second();
}

// Mind the order of the arguments: with 100, 20 and 300 the interval is 100 ms, the tick 20 ms and
// the expiry 300 ms. restart() always uses the shipped timing, so the first client is started once
// more with the new one, and the second gets the same.
void ScreenHarness::restart_two_with_typing(int interval, int tick, int expiry) {
    subscriptions::LiveTiming timing = subscriptions::shipped_timing;
    timing.typing = {.tick = std::chrono::milliseconds(tick), .expiry = std::chrono::milliseconds(expiry),
                     .interval = std::chrono::milliseconds(interval)};
    restart();
    restart_client_with_timing(timing);
    start_second_with_timing(timing);
}

// The relay pairs links in this run. A client must not be stopped while such a link is connected,
// so a test has to end its links, or call stop_relay(), before the next restart.
void ScreenHarness::restart_two_linked() {
    start_core({}, true);
    start_second();
}

void ScreenHarness::restart_linked() { start_core({}, true); }

// Must run after every change of the first client and every start of the second, because an
// installed provider keeps the shelves it was made with. The engine owns its providers, so
// removing one disposes of it and the new ones need no owner here.
void ScreenHarness::install_image_provider() {
    std::vector<std::shared_ptr<ui::ImageShelf>> shelves{core_->client->bridge->shelf()};
    if (second_) shelves.push_back(second_->client.bridge->shelf());
    const QString id = QString::fromLatin1(ui::image_provider_id);
    engine_->removeImageProvider(id);
    engine_->addImageProvider(id, new ShelvesProvider(shelves));
    const QString bundled = QString::fromLatin1(ui::bundled_images_id);
    engine_->removeImageProvider(bundled);
    engine_->addImageProvider(bundled, new ui::BundledImages);
}

void ScreenHarness::add_friends(const QString& username_a, const QString& username_b) {
    for (const QString& name : {username_a, username_b}) {
        add_user(name, QStringLiteral("secret-pass-1"), name + QStringLiteral("@example.org"), true);
    }
    befriend(username_a, username_b);
}

// Returns an empty text for an unknown name; start_program() uses that to refuse.
QString ScreenHarness::user_id(const QString& username) const {
    std::string id;
    core_->backend.with_data([&](fx::BackendData& data) {
        if (auto* user = data.world.user_by_name(username.toStdString())) id = (*user)["id"].get<std::string>();
    });
    return QString::fromStdString(id);
}

QString ScreenHarness::data_file(const QString& name) const {
    QFile file(QDir(QString::fromStdString(core_->home.data_dir().string())).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The id follows from the name: anna becomes u-anna. The password is kept under the id, not the
// name.
void ScreenHarness::add_user(const QString& username, const QString& password, const QString& email, bool verified) {
    core_->backend.with_data([&](fx::BackendData& data) {
        const std::string id = "u-" + username.toStdString();
        data.world.add_user(id, username.toStdString(), {},
                            {{"email", email.toStdString()}, {"email_verified", verified}});
        data.world.passwords[id] = password.toStdString();
    });
}

namespace {
// What a seeding step stands in for is told to the clients as the backend tells that change.
void tell(fx::LoopbackBackend& backend, const std::string& type, const fx::Json& payload, const std::string& channel = {}) {
    // The channel is left out of the frame altogether when it is empty, rather than sent as an
    // empty text.
    fx::Json frame{{"type", type}, {"payload", payload}};
    if (!channel.empty()) frame["channel"] = channel;
    backend.push_socket_text(frame.dump());
}
}  // namespace

// If either name is unknown nothing is stored, yet the frame goes out all the same.
void ScreenHarness::befriend(const QString& username_a, const QString& username_b) {
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* a = data.world.user_by_name(username_a.toStdString());
        auto* b = data.world.user_by_name(username_b.toStdString());
        if (a != nullptr && b != nullptr) data.world.befriend((*a)["id"].get<std::string>(), (*b)["id"].get<std::string>());
    });
    tell(core_->backend, "friend_request.accepted", nullptr);
}

// Returns the id of the new request, or an empty text when either user is unknown. The frame
// carries no payload, so a client has to ask the backend for the request itself.
QString ScreenHarness::add_friend_request(const QString& from, const QString& to, const QString& note) {
    std::string id;
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* a = data.world.user_by_name(from.toStdString());
        auto* b = data.world.user_by_name(to.toStdString());
        if (a == nullptr || b == nullptr) return;
        id = data.world.request((*a)["id"].get<std::string>(), (*b)["id"].get<std::string>(), note.toStdString());
    });
    core_->backend.push_socket_text(R"({"type":"friend_request.created"})");
    return QString::fromStdString(id);
}

QString ScreenHarness::add_group(const QString& title, const QStringList& usernames) {
    // The id comes from the title in lower case: "Team" gives c-team. Titles that differ only in
    // case would share an id, so give the groups of one test distinct titles.
    const std::string id = "c-" + title.toLower().toStdString();
    core_->backend.with_data([&](fx::BackendData& data) {
        std::vector<std::string> members;
        for (const auto& name : usernames) {
            // Names the backend does not know are left out of the group.
            if (auto* u = data.world.user_by_name(name.toStdString())) members.push_back((*u)["id"].get<std::string>());
        }
        const auto now = static_cast<double>(QDateTime::currentMSecsSinceEpoch());
        data.world.conversations.push_back({id, "group", title.toStdString(), std::move(members), now, {}, 0});
    });
    tell(core_->backend, "channel.created", {{"conversation_id", id}}, id);
    return QString::fromStdString(id);
}

// Stores the server together with a membership for its owner, since the two lists are separate.
// The id follows from the name, as "Guild" gives srv-guild, and is returned whether or not the
// owner was found.
QString ScreenHarness::add_server(const QString& owner, const QString& name, const QString& invite_code) {
    const std::string id = "srv-" + name.toLower().toStdString();
    core_->backend.with_data([&](fx::BackendData& data) {
        const auto* u = data.world.user_by_name(owner.toStdString());
        if (u == nullptr) return;
        const std::string owner_id = (*u)["id"].get<std::string>();
        auto& store = data.world.server_store;
        store.servers.push_back({{"id", id}, {"name", name.toStdString()}, {"owner_id", owner_id},
                                 {"invite_code", invite_code.toStdString()}, {"created_at", 1700000000000}});
        store.members.push_back({{"server_id", id}, {"user_id", owner_id}, {"role_ids", fx::Json::array()},
                                 {"username", owner.toStdString()}, {"display_name", (*u).value("display_name", "")}});
    });
    tell(core_->backend, "member.join", {{"server_id", id}});
    return QString::fromStdString(id);
}

// The frame names the conversation but does not carry the message. It is therefore sent after
// storing, so that a client that asks on hearing it finds the message there.
void ScreenHarness::add_message(const QString& conversation_id, const QString& username, const QString& body) {
    store_message(conversation_id, username, body, QDateTime::currentMSecsSinceEpoch());
    tell(core_->backend, "message.new", nullptr, conversation_id.toStdString());
}

// The age counts back from now: 60000 sets the time to a minute ago. Only the time is older; the
// message still goes to the end of the stored list, so add old messages before newer ones if the
// order matters.
void ScreenHarness::add_old_message(const QString& conversation_id, const QString& username, const QString& body,
                                    double age_ms) {
    store_message(conversation_id, username, body, QDateTime::currentMSecsSinceEpoch() - static_cast<qint64>(age_ms));
    const std::string conversation = conversation_id.toStdString();
    core_->backend.push_socket_text(fx::Json{{"type", "message.new"}, {"channel", conversation}}.dump());
}

void ScreenHarness::store_message(const QString& conversation_id, const QString& username, const QString& body,
                                  qint64 sent_at) {
    // Stores nothing when the author is unknown. The first message of a conversation also creates
    // its list.
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* u = data.world.user_by_name(username.toStdString());
        if (u == nullptr) return;
        const std::string author = (*u)["id"].get<std::string>();
        auto& list = data.world.messages[conversation_id.toStdString()];
        fx::World::StoredMessage m;
        // The id is numbered by the length of the list: with two messages already in c-team, the
        // next is m-3-c-team.
        m.record = {{"id", "m-" + std::to_string(list.size() + 1) + "-" + conversation_id.toStdString()},
                    {"conversation_id", conversation_id.toStdString()},
                    {"author_id", author},
                    {"author", {{"id", author}, {"display_name", username.toStdString()}}},
                    {"body", body.toStdString()},
                    {"kind", "text"},
                    {"encrypted", false},
                    {"created_at", sent_at},
                    {"deleted", false},
                    {"pinned", false}};
        list.push_back(std::move(m));
    });
}

// Stores a whole batch and announces it with a single frame. The bodies are the prefix and a
// number from 0, so prefix "m" and count 3 give m0, m1 and m2.
void ScreenHarness::add_messages(const QString& conversation_id, const QString& username, int count,
                                 const QString& prefix) {
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* u = data.world.user_by_name(username.toStdString());
        if (u == nullptr) return;
        const std::string author = (*u)["id"].get<std::string>();
        const std::string conversation = conversation_id.toStdString();
        auto& list = data.world.messages[conversation];
        const auto now = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < count; ++i) {
            fx::World::StoredMessage m;
            // The list grows within the loop, so its length gives every message a number of its
            // own.
            m.record = {{"id", "m-" + std::to_string(list.size() + 1) + "-" + conversation},
                        {"conversation_id", conversation},
                        {"author_id", author},
                        {"author", {{"id", author}, {"display_name", username.toStdString()}}},
                        {"body", prefix.toStdString() + std::to_string(i)},
                        {"kind", "text"},
                        {"encrypted", false},
                        {"created_at", now - count + i + 1},
                        {"deleted", false},
                        {"pinned", false}};
            list.push_back(std::move(m));
        }
    });
    tell(core_->backend, "message.new", nullptr, conversation_id.toStdString());
}

// Messages are found by their text, and all with this body are pinned. Use distinct bodies to pin
// just one.
void ScreenHarness::pin_message(const QString& conversation_id, const QString& body) {
    const std::string conversation = conversation_id.toStdString();
    core_->backend.with_data([&](fx::BackendData& data) {
        for (auto& m : data.world.messages[conversation]) {
            if (m.record.value("body", "") == body.toStdString()) m.record["pinned"] = true;
        }
    });
    // As the backend announces a pin made through its route.
    core_->backend.push_socket_text(fx::Json{{"type", "message.new"}, {"channel", conversation}}.dump());
}

// Calls a backend function as another device of the user, over the network like any client. It
// waits for the answer and returns it if it is a text; a failed call and a value of another type
// both give an empty text.
QString ScreenHarness::backend_call(const QString& username, const QString& function, const QVariantMap& args) {
    const std::string token = "tok-other-device-" + username.toStdString();
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* user = data.world.user_by_name(username.toStdString());
        // The token is the same at each call for a user, so the session is added the first time
        // and used again afterwards.
        const bool known = std::ranges::any_of(data.world.sessions, [&](const auto& s) { return s.token == token; });
        if (user && !known) data.world.add_session((*user)["id"].get<std::string>(), token);
    });
    api::BackendObject object{{"sessionToken", api::BackendValue(token)}};
    for (auto it = args.begin(); it != args.end(); ++it) {
        const QVariant& v = it.value();
        // Booleans stay booleans and anything else is sent as text, so the number 5 arrives as
        // "5".
        object.insert_or_assign(it.key().toStdString(), v.typeId() == QMetaType::Bool ? api::BackendValue(v.toBool())
                                                                                    : api::BackendValue(v.toString().toStdString()));
    }
    runtime::Runtime rt(1);
    auto client = std::make_shared<client::ApiClient>(rt.executor(), core_->backend.base_url());
    client::set_session_token(*client, token);
    client::BackendCall call{function.toStdString(), std::move(object), client};
    // Blocks the calling thread. The call runs on the runtime made above, not on the thread that
    // waits for it, so it can finish.
    auto outcome = runtime::asio::co_spawn(rt.executor(), client::call_backend(std::move(call)), runtime::asio::use_future).get();
    const auto* text = outcome ? outcome->value.as_string() : nullptr;
    return text ? QString::fromStdString(*text) : QString();
}

// Looks servers up by name, not by id; no match gives an empty id. Positions count across all
// servers from 0, so the third category stored gets 2. No frame is sent, so running clients are
// not told.
QString ScreenHarness::add_category(const QString& server_name, const QString& name) {
    std::string id;
    core_->backend.with_data([&](fx::BackendData& data) {
        auto& store = data.world.server_store;
        for (const auto& server : store.servers) {
            if (server.value("name", "") != server_name.toStdString()) continue;
            id = store.new_id("cat-");
            store.categories.push_back({{"id", id}, {"server_id", server["id"]}, {"name", name.toStdString()},
                                        {"position", static_cast<int>(store.categories.size())}});
        }
    });
    return QString::fromStdString(id);
}

// Starts from a plain membership and lays the given fields over it: a field named role_ids
// replaces the empty list. Booleans and lists keep their type, the rest is stored as text.
void ScreenHarness::add_member(const QString& server_id, const QString& username, const QVariantMap& fields) {
    core_->backend.with_data([&](fx::BackendData& data) {
        const auto* u = data.world.user_by_name(username.toStdString());
        if (u == nullptr) return;
        fx::Json entry = {{"server_id", server_id.toStdString()}, {"user_id", (*u)["id"]},
                          {"username", username.toStdString()}, {"display_name", (*u).value("display_name", "")},
                          {"role_ids", fx::Json::array()}};
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            const QVariant& v = it.value();
            const std::string key = it.key().toStdString();
            if (v.typeId() == QMetaType::Bool) {
                entry[key] = v.toBool();
            } else if (v.canConvert<QStringList>() && v.typeId() != QMetaType::QString) {
                fx::Json list = fx::Json::array();
                for (const auto& item : v.toStringList()) list.push_back(item.toStdString());
                entry[key] = std::move(list);
            } else {
                entry[key] = v.toString().toStdString();
            }
        }
        data.world.server_store.members.push_back(std::move(entry));
    });
    tell(core_->backend, "member.join", {{"server_id", server_id.toStdString()}});
}

// Positions start at 1 here, unlike those of categories: the first role gets 1, the next 2. The
// role is created without permissions and without a frame to the clients.
QString ScreenHarness::add_role(const QString& server_id, const QString& name, const QString& color) {
    std::string id;
    core_->backend.with_data([&](fx::BackendData& data) {
        auto& store = data.world.server_store;
        id = store.new_id("role-");
        store.roles.push_back({{"id", id}, {"server_id", server_id.toStdString()}, {"name", name.toStdString()},
                               {"color", color.toStdString()}, {"position", static_cast<int>(store.roles.size()) + 1},
                               {"permissions", 0}});
    });
    return QString::fromStdString(id);
}

// Writes the presence record directly and sends no frame. A client learns of it when it next asks.
void ScreenHarness::seen_now(const QString& username) {
    core_->backend.with_data([&](fx::BackendData& data) {
        const auto* u = data.world.user_by_name(username.toStdString());
        if (u == nullptr) return;
        const std::string id = (*u)["id"].get<std::string>();
        data.presence[id] = {{"user_id", id}, {"status", "online"},
                             {"last_seen_at", static_cast<double>(QDateTime::currentMSecsSinceEpoch())}};
    });
}

// Changes one field of the user's record without telling the clients. An unknown name is ignored.
void ScreenHarness::set_user_text(const QString& username, const QString& key, const QString& value) {
    core_->backend.with_data([&](fx::BackendData& data) {
        if (auto* u = data.world.user_by_name(username.toStdString())) (*u)[key.toStdString()] = value.toStdString();
    });
}

namespace {
// Makes a picture of one flat colour, so a test can recognise it by any pixel. The returned text
// is binary and may contain zero bytes; use its length, never a C string.
std::string png_of_size(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(0xC8, 0x86, 0x3A));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png.toStdString();
}

// Numbers the files by how many there are: the first is picture-1. It changes the data directly
// and so must be called from within with_data().
std::string store_picture(fx::BackendData& data, std::string png) {
    const std::string file = "picture-" + std::to_string(data.world.files.size() + 1);
    data.world.files[file] = fx::StoredFile{"picture.png", "image/png", std::move(png)};
    return file;
}
}  // namespace

// The picture is stored under a new key, and the user's given field is pointed at it. With a new
// key each time, a client cannot mistake the new picture for one it already has.
void ScreenHarness::set_user_picture(const QString& username, const QString& key, int width, int height) {
    std::string png = png_of_size(width, height);
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* u = data.world.user_by_name(username.toStdString());
        if (u == nullptr) return;
        (*u)[key.toStdString()] = store_picture(data, std::move(png));
    });
    // user_id() goes into the backend's data itself, so it is called here, after the block above
    // has finished with it.
    tell(core_->backend, "presence", {{"user_id", user_id(username).toStdString()}});
}

// Stores a picture that nothing refers to yet and returns its key, for the test to put where it
// needs it.
QString ScreenHarness::add_picture(int width, int height) {
    std::string png = png_of_size(width, height);
    std::string key;
    core_->backend.with_data([&](fx::BackendData& data) { key = store_picture(data, std::move(png)); });
    return QString::fromStdString(key);
}

void ScreenHarness::set_server_picture(const QString& server_id, int width, int height) {
    std::string png = png_of_size(width, height);
    core_->backend.with_data([&](fx::BackendData& data) {
        for (auto& server : data.world.server_store.servers)
            if (server.value("id", "") == server_id.toStdString())
                server["icon_storage_key"] = store_picture(data, std::move(png));
    });
    tell(core_->backend, "server.updated", {{"server_id", server_id.toStdString()}});
}

// The link enters through the app channel, where the program's own link listener would put it.
// Asking for a second client that is not running does nothing.
void ScreenHarness::open_link(const QString& link, bool second) {
    Client* client = second ? (second_ ? &second_->client : nullptr) : core_->client.get();
    if (client != nullptr) client->sender->send(LinksMsg{msg::OpenLink{link.toStdString()}});
}

int ScreenHarness::stored_messages(const QString& conversation_id) const {
    int n = 0;
    core_->backend.with_data([&](fx::BackendData& data) {
        // Looks the conversation up with find(), so that counting does not create an empty list
        // for an unknown one.
        const auto it = data.world.messages.find(conversation_id.toStdString());
        if (it != data.world.messages.end()) n = static_cast<int>(it->second.size());
    });
    return n;
}

bool ScreenHarness::has_published_key(const QString& username) const {
    bool published = false;
    core_->backend.with_data([&](fx::BackendData& data) {
        if (auto* user = data.world.user_by_name(username.toStdString())) published = user->contains("public_key");
    });
    return published;
}

// Turns the program's status texts into patterns a test can match a shown line against. An empty
// line name asks for all of them except the toasts; a name gives its own group.
QStringList ScreenHarness::status_patterns(const QString& line) const {
    QStringList out;
    const auto pattern = [](std::string_view text) {
        static const QRegularExpression placeholder(QStringLiteral("\\\\\\{[a-z]+\\\\\\}"));
        QString escaped = QRegularExpression::escape(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        return QStringLiteral("^") + escaped.replace(placeholder, QStringLiteral(".+")) + QStringLiteral("$");
    };
    const auto wanted = [&](const char* name) { return line.isEmpty() || line == QLatin1String(name); };
    // A cause whose text another catalogue makes has no row of its own.
    if (wanted("chat"))
        for (const auto& row : status::chat_catalogue())
            if (!row.text.empty()) out.push_back(pattern(row.text));
    if (wanted("chat"))
        for (const auto text : status::voice_note_catalogue()) out.push_back(pattern(text));
    if (wanted("link"))
        for (const auto text : status::link_catalogue()) out.push_back(pattern(text));
    if (wanted("call"))
        for (const auto text : status::call_catalogue()) out.push_back(pattern(text));
    if (wanted("room")) {
        for (const auto text : status::room_catalogue())
            if (!text.empty()) out.push_back(pattern(text));
        for (const auto text : status::device_catalogue()) out.push_back(pattern(text));
    }
    if (wanted("share"))
        for (const auto text : status::share_catalogue()) out.push_back(pattern(text));
    if (wanted("server"))
        for (const auto text : status::server_catalogue()) out.push_back(pattern(text));
    // A toast's own words, or a failure's fixed ones; asked for by name only.
    if (line == QLatin1String("toast")) {
        for (const auto text : status::toast_catalogue()) out.push_back(pattern(text));
        for (const auto text : status::failure_catalogue()) out.push_back(pattern(text));
    }
    return out;
}

// Each font is written as family, pixel size and weight, for example "Sans/14/400", so a test can
// compare plain texts.
QStringList ScreenHarness::first_screen_fonts() const {
    QStringList fonts;
    for (const QFont& font : ui::first_screen_fonts(1.0))
        fonts << QStringLiteral("%1/%2/%3").arg(font.family()).arg(font.pixelSize()).arg(font.weight());
    return fonts;
}

// Reads one role from column 0 of each top-level row, as text. An object that is not a model and a
// role the model does not have both give an empty list, which looks the same as a model without
// rows.
QStringList ScreenHarness::row_values(QObject* model, const QString& role) const {
    QStringList values;
    auto* list = qobject_cast<QAbstractItemModel*>(model);
    if (list == nullptr) return values;
    // Searches the role table backwards, from name to number; -1 stands for a name that is not in
    // it.
    const int id = list->roleNames().key(role.toUtf8(), -1);
    if (id < 0) return values;
    for (int i = 0; i < list->rowCount(); ++i) values.push_back(list->data(list->index(i, 0), id).toString());
    return values;
}

// Returns the code held for this address, or an empty text if nothing was mailed to it.
QString ScreenHarness::mailed_code(const QString& email) const {
    std::string code;
    core_->backend.with_data([&](fx::BackendData& data) {
        auto it = data.world.outbox.find(email.toStdString());
        if (it != data.world.outbox.end()) code = it->second;
    });
    return QString::fromStdString(code);
}

void ScreenHarness::answer(const QString& method, const QString& pattern, int status, const QString& body) {
    core_->backend.answer(method.toStdString(), pattern.toStdString(),
                          fx::Reply::text(static_cast<unsigned>(status), body.toStdString(), "application/json"));
}

void ScreenHarness::answer_text(const QString& method, const QString& pattern, int status, const QString& body,
                                const QString& content_type) {
    core_->backend.answer(method.toStdString(), pattern.toStdString(),
                          fx::Reply::text(static_cast<unsigned>(status), body.toStdString(), content_type.toStdString()));
}

void ScreenHarness::stall(const QString& method, const QString& pattern) {
    core_->backend.answer(method.toStdString(), pattern.toStdString(), fx::Reply::with_mode(fx::Reply::Mode::NoReply));
}

void ScreenHarness::hold(const QString& method, const QString& pattern, int ms) {
    core_->backend.hold(method.toStdString(), pattern.toStdString(), std::chrono::milliseconds(ms));
}

void ScreenHarness::hold_until_released(const QString& method, const QString& pattern) {
    core_->backend.hold_until_released(method.toStdString(), pattern.toStdString());
}

void ScreenHarness::release_held() { core_->backend.release_held(); }

void ScreenHarness::drop(const QString& method, const QString& pattern) {
    core_->backend.answer(method.toStdString(), pattern.toStdString(), fx::Reply::with_mode(fx::Reply::Mode::DropNoReply));
}

void ScreenHarness::clear_answers() { core_->backend.clear_answers(); }

void ScreenHarness::backend_away() { core_->backend.go_away(); }

void ScreenHarness::backend_back() { core_->backend.come_back(); }

void ScreenHarness::backend_silent(bool silent) { core_->backend.fall_silent(silent); }

// Counts requests by method and exact path, leaving out the query: "/items?limit=5" counts for
// "/items". A target without a question mark is compared whole.
int ScreenHarness::requests_to(const QString& method, const QString& path) const {
    int n = 0;
    for (const auto& r : core_->backend.requests()) {
        const std::string target = r.target.substr(0, r.target.find('?'));
        if (r.method == method.toStdString() && target == path.toStdString()) ++n;
    }
    return n;
}

void ScreenHarness::make_staff(const QString& username, const QString& role) {
    core_->backend.with_data([&](fx::BackendData& data) {
        if (auto* u = data.world.user_by_name(username.toStdString()))
            data.world.make_staff((*u)["id"].get<std::string>(), role.toStdString());
    });
    core_->backend.flush_user_frames();
}

// Finds messages by their text and files a report for each match in the conversation. The
// backend's data changes directly; no request is made and no frame is sent.
void ScreenHarness::report_message(const QString& username, const QString& conversation_id, const QString& body,
                                   const QString& reason) {
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* u = data.world.user_by_name(username.toStdString());
        if (u == nullptr) return;
        const std::string reporter = (*u)["id"].get<std::string>();
        for (const auto& m : data.world.messages[conversation_id.toStdString()]) {
            if (m.record.value("body", "") != body.toStdString()) continue;
            data.world.add_report(reporter, m.record.value("id", ""), reason.toStdString(), body.toStdString());
        }
    });
}

QVariantList ScreenHarness::reports() const {
    QVariantList list;
    core_->backend.with_data([&](fx::BackendData& data) {
        for (const auto& r : data.world.reports) {
            QVariantMap report;
            // A field the report does not have comes out as an empty text, so each map has all
            // four keys.
            for (const char* key : {"message_id", "reason", "message_body", "reporter_username"}) {
                report.insert(QString::fromLatin1(key), QString::fromStdString(r.value(key, "")));
            }
            list.push_back(report);
        }
    });
    return list;
}

void ScreenHarness::add_image_message(const QString& conversation_id, const QString& username, int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(0x3A, 0x86, 0xC8));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const std::string conversation = conversation_id.toStdString();
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* user = data.world.user_by_name(username.toStdString());
        if (user == nullptr) return;
        const std::string key = "picture-" + std::to_string(data.world.files.size() + 1);
        data.world.files[key] = fx::StoredFile{"picture.png", "image/png", png.toStdString()};
        auto& stored = data.world.messages[conversation];
        fx::World::StoredMessage message;
        // The new message must be the latest in its list. If the last one is stamped 1000 and the
        // clock also says 1000, this one gets 1001; if the clock is ahead, its time is used.
        const double last = stored.empty() ? 0.0 : stored.back().record.value("created_at", 0.0);
        const double now = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
        message.record = {{"id", "m-" + key},
                          {"conversation_id", conversation},
                          {"author_id", (*user)["id"]},
                          {"author", {{"id", (*user)["id"]}, {"display_name", user->value("display_name", "")}}},
                          {"body", ""},
                          {"kind", "text"},
                          {"encrypted", false},
                          {"created_at", std::max(now, last + 1)},
                          {"deleted", false},
                          {"pinned", false},
                          {"attachment_key", key}};
        stored.push_back(std::move(message));
    });
    core_->backend.push_socket_text(fx::Json{{"type", "message.new"}, {"channel", conversation}}.dump());
}

QStringList ScreenHarness::request_log() const {
    QStringList log;
    for (const auto& r : core_->backend.requests()) log.push_back(QString::fromStdString(r.method + " " + r.target));
    return log;
}

int ScreenHarness::open_sockets() const { return static_cast<int>(core_->backend.open_sockets()); }

void ScreenHarness::push_frame(const QString& text) { core_->backend.push_socket_text(text.toStdString()); }

// Asks the backend who is in a voice channel, over the network and as another device of the user.
// It shares the token with backend_call(), so the two use one session. A failed call gives an
// empty list, like an empty channel.
QStringList ScreenHarness::voice_members(const QString& username, const QString& channel_id) {
    const std::string token = "tok-other-device-" + username.toStdString();
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* user = data.world.user_by_name(username.toStdString());
        const bool known = std::ranges::any_of(data.world.sessions, [&](const auto& s) { return s.token == token; });
        if (user && !known) data.world.add_session((*user)["id"].get<std::string>(), token);
    });
    runtime::Runtime rt(1);
    auto client = std::make_shared<client::ApiClient>(rt.executor(), core_->backend.base_url());
    client::set_session_token(*client, token);
    api::BackendObject args{{"sessionToken", api::BackendValue(token)},
                            {"conversationId", api::BackendValue(channel_id.toStdString())}};
    client::BackendCall call{"voice:listInChannel", std::move(args), client};
    auto outcome = runtime::asio::co_spawn(rt.executor(), client::call_backend(std::move(call)), runtime::asio::use_future).get();
    QStringList ids;
    const api::BackendArray* rows = outcome ? outcome->value.as_array() : nullptr;
    if (!rows) return ids;
    for (const api::BackendValue& row : *rows) {
        const api::BackendObject* o = row.as_object();
        // Rows that are not objects, or have no text in userId, are skipped, so the list can be
        // shorter than the answer.
        if (!o) continue;
        const auto user = o->find("userId");
        const std::string* id = user == o->end() ? nullptr : user->second.as_string();
        if (id) ids.push_back(QString::fromStdString(*id));
    }
    return ids;
}

// Gives the entries in the order they were shown, each as "summary: body". Withdrawn ones stay in,
// so the positions fit click_notification().
QStringList ScreenHarness::notifications() const {
    std::lock_guard lock(notified_->mutex);
    QStringList list;
    for (const auto& n : notified_->shown) list.push_back(QString::fromStdString(n.summary + ": " + n.body));
    return list;
}

QStringList ScreenHarness::withdrawn_notifications() const {
    std::lock_guard lock(notified_->mutex);
    QStringList list;
    for (const auto& tag : notified_->withdrawn) list.push_back(QString::fromStdString(tag));
    return list;
}

// Has the same order and length as notifications(): position 2 in both lists is the same
// notification.
QStringList ScreenHarness::notification_tags() const {
    std::lock_guard lock(notified_->mutex);
    QStringList list;
    for (const auto& n : notified_->shown) list.push_back(QString::fromStdString(n.tag));
    return list;
}

// Acts as a click on the entry at this position in notifications(); a position outside the list is
// ignored. The first client always gets the click, even if another client raised the notification.
void ScreenHarness::click_notification(int index) {
    platform::NotificationTarget opens;
    {
        std::lock_guard lock(notified_->mutex);
        if (index < 0 || static_cast<std::size_t>(index) >= notified_->shown.size()) return;
        // Copied out, so the lock is free again before the message is sent.
        opens = notified_->shown[static_cast<std::size_t>(index)].opens;
    }
    app::open_notified(*core_->client->sender, std::move(opens));
}

// Sends both messages over the same channel, the tray's first, so the core knows there is a tray
// when the request to close the window reaches it.
void ScreenHarness::hide_to_tray() {
    auto& tx = *core_->client->sender;
    tx.send(ResultMsg{msg::TrayEventReceived{tray_event::Ready{}}});
    tx.send(WindowMsg{msg::WindowCloseRequested{}});
}

QVariantList ScreenHarness::window_commands() const {
    QVariantList list;
    for (auto c : core_->client->observer->commands()) list.push_back(static_cast<int>(c));
    return list;
}

void ScreenHarness::type_text(QObject* target, const QString& text) {
    QWindow* window = window_of(target);
    if (window == nullptr) return;
    // Sends a press and a release for each UTF-16 unit, with the text but no real key code.
    // Handlers that look at key codes will not react; use key_click() for those. A character
    // outside the basic plane arrives as two halves, so send emoji with insert_text().
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Commits the whole text in one event, as an input method does. It goes to whatever has the focus
// in the target's window, not to the target itself, and nothing happens without a focus.
void ScreenHarness::insert_text(QObject* target, const QString& text) {
    QWindow* window = window_of(target);
    QObject* focus = window != nullptr ? window->focusObject() : nullptr;
    if (focus == nullptr) return;
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(focus, &event);
}

void ScreenHarness::key_click(QObject* target, int key, int modifiers) {
    if (QWindow* window = window_of(target)) {
        QTest::keyClick(window, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
    }
}

void ScreenHarness::pointer_leaves(QObject* target) {
    if (QWindow* window = window_of(target)) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(window, &leave);
    }
}

// Asks about the whole window: true means that some item in it still waits for its layout step,
// not necessarily this one. An item without a window has nothing pending.
bool ScreenHarness::layout_pending(QObject* item) const {
    const auto* quick = qobject_cast<const QQuickItem*>(item);
    return quick != nullptr && quick->window() != nullptr && QQuickTest::qIsPolishScheduled(quick->window());
}

// Returns the path of the saved file, or an empty text if there was nothing to draw or it could
// not be written. A picture of the same name is replaced.
QString ScreenHarness::screenshot(QObject* target, const QString& name) {
    const QImage image = render(target);
    QDir dir(screenshot_dir());
    // Creates the folder and any missing above it; a folder that exists already counts as success.
    if (image.isNull() || !dir.mkpath(QStringLiteral("."))) return {};
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

// An invalid value means the item has no accessible interface, which a test can tell from an empty
// name. Any word other than "value" asks for the name.
QVariant ScreenHarness::accessible_text(QObject* item, const QString& which) const {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    if (iface == nullptr) return {};
    return iface->text(which == QStringLiteral("value") ? QAccessible::Value : QAccessible::Name);
}

int ScreenHarness::accessible_role(QObject* item) const {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    return iface == nullptr ? -1 : static_cast<int>(iface->role());
}

// Knows two states; another word, or an item without an interface, gives false.
bool ScreenHarness::accessible_state(QObject* item, const QString& which) const {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    if (iface == nullptr) return false;
    const QAccessible::State state = iface->state();
    if (which == QStringLiteral("checkable")) return state.checkable;
    if (which == QStringLiteral("checked")) return state.checked;
    return false;
}

// Works as an assistive tool would, through the accessible interface. Items that are not editable
// text are refused with false and stay unchanged.
bool ScreenHarness::set_accessible_value(QObject* item, const QString& text) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    if (iface == nullptr || iface->role() != QAccessible::EditableText) return false;
    iface->setText(QAccessible::Value, text);
    return true;
}

namespace {

// Visits a node before its children, so the order is that of the tree. The depth limit ends the
// walk if the tree is very deep or leads back to itself. Hidden nodes are included.
void collect_values(QAccessibleInterface* node, QStringList& values, int depth) {
    if (node == nullptr || depth > 64) return;
    values.push_back(node->text(QAccessible::Value));
    for (int i = 0; i < node->childCount(); ++i) collect_values(node->child(i), values, depth + 1);
}

void collect_shown_names(QAccessibleInterface* node, QStringList& names, int depth) {
    // A hidden node ends the walk for everything below it too, unlike in collect_values().
    if (node == nullptr || depth > 64 || node->state().invisible) return;
    names.push_back(node->text(QAccessible::Name));
    for (int i = 0; i < node->childCount(); ++i) collect_shown_names(node->child(i), names, depth + 1);
}

}  // namespace

QStringList ScreenHarness::accessible_values(QObject* target) const {
    QStringList values;
    if (QWindow* window = window_of(target)) collect_values(QAccessible::queryAccessibleInterface(window), values, 0);
    return values;
}

QStringList ScreenHarness::accessible_names(QObject* target) const {
    QStringList names;
    if (QWindow* window = window_of(target)) collect_shown_names(QAccessible::queryAccessibleInterface(window), names, 0);
    return names;
}

// Coordinates count pixels of the grabbed picture, which differ from item coordinates on a screen
// scaled by anything but 1. A point outside gives an invalid colour.
QColor ScreenHarness::pixel(QObject* target, int x, int y) {
    const QImage image = render(target);
    return image.valid(x, y) ? image.pixelColor(x, y) : QColor();
}

// Writes a PNG and pads it with zeros to at least the given size: a file of 900 bytes with size
// 5000 gets 4100 more. A PNG ends with its own end mark, so it can still be read as a picture. A
// file already large enough is left alone.
QString ScreenHarness::write_image_file(const QString& name, int width, int height, qint64 size) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x23, 0xA5, 0x5A));
    const QString path = QDir(QString::fromStdString(core_->home.path().string())).filePath(name);
    if (!image.save(path, "PNG")) return {};
    QFile file(path);
    if (file.size() < size && file.open(QIODevice::Append)) {
        file.write(QByteArray(static_cast<qsizetype>(size - file.size()), '\0'));
    }
    return path;
}

void ScreenHarness::choose_file(const QString& path) {
    // An empty path becomes an empty choice, so the next dialog answers as if it had been closed
    // without a file.
    core_->client->desktop->choose(path.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(path.toStdString()));
}

void ScreenHarness::use_file_dialog(QObject* window) {
    // The other desktop serves for its dialogs alone, so it gets an empty set of device lists.
    // Microphones and speakers still come from the test's own desktop.
    core_->client->desktop->use_dialogs_of(
        std::make_shared<ui::QtDesktop>(ui::DeviceLists{}, qobject_cast<QQuickWindow*>(window_of(window))));
}

// Sets devices_ when the sound environment is ready, and otherwise leaves it null with the reason
// in audio_failure_. private_audio_failure() reads these two, so any new way out of here must set
// one of them.
void ScreenHarness::start_private_audio() {
    const QString mode = qEnvironmentVariable("QUORVANE_TEST_PULSEAUDIO");
    if (mode == QLatin1String("none")) {
        // A server address where nothing listens: libpulse neither finds nor starts one.
        no_sound_server_ = std::make_unique<QTemporaryDir>();
        if (!no_sound_server_->isValid()) {
            audio_failure_ = QStringLiteral("no folder for the missing sound server");
            return;
        }
        // The variable is set before the device list is made, so that the list already sees the
        // missing server. The folder is real and kept as a member; the socket named in it is never
        // created.
        setenv("PULSE_SERVER", ("unix:" + no_sound_server_->filePath(QStringLiteral("none")).toStdString()).c_str(), 1);
        devices_ = std::make_shared<media::AudioDeviceList>();
        return;
    }
    auto server = PulseServer::start();
    if (!server) {
        audio_failure_ = QString::fromStdString(server.error());
        return;
    }
    // Takes ownership of the started server.
    pulse_.reset(*server);
    // "empty": a sound server that runs with no speaker and no microphone at all.
    if (mode != QLatin1String("empty")) pulse_->load_standard_devices();
    devices_ = std::make_shared<media::AudioDeviceList>();
}

void ScreenHarness::serve_updates(const QString& folder) {
    // Calling this again replaces the address: the old guard ends before the new one is made, so
    // the value from before the first call is still the one put back at the end.
    core_->update_server.emplace("QUORVANE_UPDATE_URL", (core_->backend.base_url() + "/" + folder.toStdString()).c_str());
}

// Returns the module's number for unload_audio_module(), or -1 without a private server or when
// loading failed. The number is recorded, so the next restart unloads modules a test has left
// loaded.
int ScreenHarness::load_audio_module(const QString& module) {
    if (!pulse_) return -1;
    const auto index = pulse_->load(module.toStdString());
    if (index == UINT32_MAX) return -1;
    audio_modules_.push_back(index);
    return static_cast<int>(index);
}

void ScreenHarness::unload_audio_module(int index) {
    // Only modules loaded through this harness can be unloaded. Passing on the -1 of a failed load
    // is harmless: it turns into UINT32_MAX, which is never recorded.
    const auto at = std::ranges::find(audio_modules_, static_cast<std::uint32_t>(index));
    if (!pulse_ || at == audio_modules_.end()) return;
    pulse_->unload(*at);
    audio_modules_.erase(at);
}

// An empty text means private audio is up. Otherwise it gives the reason, or says that the
// variable is not set when no start was tried.
QString ScreenHarness::private_audio_failure() const {
    if (devices_) return {};
    return audio_failure_.isEmpty() ? QStringLiteral("QUORVANE_TEST_PULSEAUDIO is not set for this file") : audio_failure_;
}

bool ScreenHarness::environment_required() const { return quorvane::testing::environment_required(); }

bool ScreenHarness::has_microphone() const {
    // Either sign is enough: a listed input or a default one.
    return !QMediaDevices::audioInputs().isEmpty() || !QMediaDevices::defaultAudioInput().isNull();
}

int ScreenHarness::file_dialogs_shown() const { return core_->client->desktop->shown(); }

// Writes a picture for show_camera() into the home and returns what the writer reports. An empty
// code makes a picture with no code in it.
QString ScreenHarness::camera_picture(const QString& name, int width, int height, const QString& code) {
    const QString path = QDir(QString::fromStdString(core_->home.path().string())).filePath(name);
    std::vector<std::string> codes;
    if (!code.isEmpty()) codes.push_back(code.toStdString());
    return write_camera_picture(path, width, height, codes);
}

// Plays the given pictures in order through the program's real scanner, so decoding is tested as
// well. Call it before the test opens the camera, as a handle already taken stays with the old
// one.
void ScreenHarness::show_camera(const QStringList& pictures) {
    CameraScript script;
    for (const auto& p : pictures) script.shots.push_back(Shot::picture(p));
    core_->client->observer->use_camera(std::make_shared<media::CameraScanner>(std::make_shared<PlayedCamera>(std::move(script))));
}

void ScreenHarness::use_system_camera() {
    core_->client->observer->use_camera(std::make_shared<media::CameraScanner>(std::make_shared<media::QtCameraSource>()));
}

bool ScreenHarness::has_camera() const { return !QMediaDevices::videoInputs().isEmpty(); }

// Puts a camera picture straight into the core, without any camera. A width or height of 0 or less
// sends bytes that no decoder accepts, to try the case of an unreadable picture.
void ScreenHarness::scanner_picture(int width, int height) {
    std::vector<std::uint8_t> bytes;
    if (width > 0 && height > 0) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(QColor("#3A7D44"));
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG", 70);
        bytes.assign(jpeg.begin(), jpeg.end());
    } else {
        const std::string_view junk = "not a picture";
        bytes.assign(junk.begin(), junk.end());
    }
    core_->client->sender->send(StateMsg{ServersMsg{msg::InviteScanPictureTaken{std::move(bytes)}}});
}

// The kind of failure is always NoCamera; only the text varies.
void ScreenHarness::scanner_failure(const QString& text) {
    core_->client->sender->send(
        StateMsg{ServersMsg{msg::InviteScanFailed{{platform::ScanFailure::Kind::NoCamera, text.toStdString()}}}});
}

void ScreenHarness::scanner_read(const QString& text) {
    core_->client->sender->send(StateMsg{ServersMsg{msg::InviteScanned{text.toStdString()}}});
}

// The real programs of other users.

bool ScreenHarness::start_program(const QString& username, bool on_desktop) {
    // Ends an earlier program of this user before anything else, so two never run with the same
    // session. It happens even if the start below is then refused.
    core_->programs.erase(username);
    const std::string id = user_id(username).toStdString();
    // An unknown user has an empty id. The display is started only when the program is to show a
    // window.
    if (id.empty() || (on_desktop && start_x_desktop().isEmpty())) return false;
    auto program = std::make_unique<ProgramRun>();
    const std::string token = "token-program-" + username.toStdString();
    // The backend must know the token before the program starts, because the program finds the
    // same token in its home and uses it right away.
    core_->backend.with_data([&](fx::BackendData& data) { data.world.add_session(id, token); });
    if (!program->home.save_session(token)) return false;
    std::map<std::string, std::string> env = {{"API_URL", core_->backend.base_url()}, {"TESSALOY_RELAY", core_->relay_url}};
    if (pulse_) env["PULSE_SERVER"] = qEnvironmentVariable("PULSE_SERVER").toStdString();
    // Without these two variables set here, the program is not pointed at the private display, and
    // program_window() would have no window of it to find.
    if (on_desktop) {
        env["DISPLAY"] = x_server_->display();
        env["QT_QPA_PLATFORM"] = "xcb";
    }
    program->run = std::make_unique<RealProgram>(program->home.path(), env);
    const bool running = program->run->running();
    // Kept even if the program ended at once, so program_said() can tell the test why.
    core_->programs[username] = std::move(program);
    return running;
}

// The entry stays in the map, so what the program said can still be read. Another start_program()
// or a full restart removes it.
void ScreenHarness::kill_program(const QString& username) {
    if (auto it = core_->programs.find(username); it != core_->programs.end()) it->second->run->kill();
}

bool ScreenHarness::program_running(const QString& username) const {
    const auto it = core_->programs.find(username);
    return it != core_->programs.end() && it->second->run->running();
}

QString ScreenHarness::program_said(const QString& username) const {
    const auto it = core_->programs.find(username);
    return it == core_->programs.end() ? QString() : QString::fromStdString(it->second->run->said());
}

namespace {

// The shown top-level window of process `pid` on `display`: straight on the root, as windows are
// without a window manager. None while it shows none.
std::optional<xcb_window_t> shown_window_of(const std::string& display, pid_t pid) {
    // xcb_connect() returns an object even when it fails, so errors are tested separately and the
    // connection is closed on either path.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    std::optional<xcb_window_t> found;
    const auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    if (xcb_connection_has_error(c) == 0) {
        const xcb_atom_t wm_pid = atom("_NET_WM_PID");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        const xcb_window_t* children = tree != nullptr ? xcb_query_tree_children(tree) : nullptr;
        // Stops at the first match. X lists children from bottom to top, so of several shown
        // windows of the process the lowest is returned.
        for (int i = 0; tree != nullptr && i < xcb_query_tree_children_length(tree) && !found; ++i) {
            // Asks for one 32-bit value, so a proper answer is exactly four bytes long. A window
            // without the property gives length 0, which the test below rules out before the value
            // is read.
            auto* owner = xcb_get_property_reply(c, xcb_get_property(c, 0, children[i], wm_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
            if (owner != nullptr && xcb_get_property_value_length(owner) == 4 &&
                *static_cast<const std::uint32_t*>(xcb_get_property_value(owner)) == static_cast<std::uint32_t>(pid) &&
                attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
                found = children[i];
            // Replies are allocated by the library and freed by the caller; free() accepts the
            // null of a failed request.
            std::free(owner);
            std::free(attributes);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return found;
}

}  // namespace

// Looks the window up anew at each call, as the program may have opened, closed or replaced it. No
// display, no such program or one that has ended gives no window.
std::optional<std::uint32_t> ScreenHarness::program_window(const QString& username) const {
    const auto it = core_->programs.find(username);
    if (!x_server_ || it == core_->programs.end() || !it->second->run->running()) return std::nullopt;
    return shown_window_of(x_server_->display(), it->second->run->pid());
}

QSize ScreenHarness::program_window_size(const QString& username) const {
    const auto window = program_window(username);
    if (!window) return {};
    xcb_connection_t* c = xcb_connect(x_server_->display().c_str(), nullptr);
    auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, *window), nullptr);
    // The window may close between the search and this question; there is then no reply and the
    // size is invalid.
    const QSize size = geometry != nullptr ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    xcb_disconnect(c);
    return size;
}

bool ScreenHarness::click_program(const QString& username, int x, int y) {
    const auto window = program_window(username);
    if (!window) return false;
    // The position counts from the window's own corner. Button 1 is the left one.
    const auto pid = platform::spawn_program({"xdotool", "mousemove", "--window", std::to_string(*window), std::to_string(x),
                                              std::to_string(y), "click", "1"});
    // Waits until the tool has finished, so the click has been sent on return; the program may not
    // have handled it yet. A tool that cannot be started or reports an error gives false.
    return pid && platform::wait_program(*pid) == 0;
}

QImage ScreenHarness::program_picture(const QString& username) const {
    const auto window = program_window(username);
    if (!window) return {};
    xcb_connection_t* c = xcb_connect(x_server_->display().c_str(), nullptr);
    const WindowPicture picture = window_picture(c, *window);
    xcb_disconnect(c);
    // Format_RGB32 expects the top byte to be 0xFF, which is why the loop adds it to each pixel. A
    // picture of size 0 makes a null image, as if there were no window.
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) image.setPixel(x, y, 0xFF000000u | picture.at(x, y));
    return image;
}

QColor ScreenHarness::program_pixel(const QString& username, int x, int y) const {
    const QImage image = program_picture(username);
    return image.valid(x, y) ? image.pixelColor(x, y) : QColor();
}

// Saves next to the screenshots of the clients, so use another name than theirs or the file is
// replaced.
QString ScreenHarness::program_screenshot(const QString& username, const QString& name) const {
    const QImage image = program_picture(username);
    if (image.isNull()) return {};
    QDir().mkpath(screenshot_dir());
    const QString path = QDir(screenshot_dir()).filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

void ScreenHarness::stop_relay() {
    // The relay runs on the runtime of the next line, so it goes first. Clients and programs carry
    // on without it, and since nothing here starts it again, links need a full restart to work
    // once more.
    core_->relay.reset();
    core_->relay_runtime.reset();
}

}  // namespace quorvane::testing
