#include "screen_harness.hpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <vector>

#include "app/loop_observer.hpp"
#include "app/network_thread.hpp"
#include "loopback_backend.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_servers.hpp"
#include "routes_social.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "util/private_home.hpp"

namespace quorvane::testing {

namespace {

namespace fx = fixtures;

//! The desktop of the tests: its open-file dialog answers at once with the file a test chose.
class ChosenFileDesktop : public platform::Desktop {
public:
    void choose(std::optional<std::filesystem::path> path) {
        std::lock_guard lock(mutex_);
        chosen_ = std::move(path);
    }
    int shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    void pick_file(platform::FileFilter, platform::FileAnswer answer) override {
        std::optional<std::filesystem::path> chosen;
        {
            std::lock_guard lock(mutex_);
            ++shown_;
            chosen = chosen_;
        }
        answer(std::move(chosen));
    }
    std::vector<std::string> audio_inputs() const override { return {}; }
    std::vector<std::string> audio_outputs() const override { return {}; }

private:
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> chosen_;
    int shown_ = 0;
};

//! The loop's observer for screen tests: snapshots go through the real publisher to the bridge;
//! window commands are only recorded, so a quit never ends the test program.
class ScreenObserver : public app::LoopObserver {
public:
    ScreenObserver(ui::SnapshotPublisher::Deliver deliver, std::shared_ptr<ChosenFileDesktop> desktop)
        : publisher_(std::move(deliver)), desktop_(std::move(desktop)) {}
    platform::DesktopHandle desktop() override { return desktop_; }
    void window_command(std::uint8_t command) override {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
    }
    void step_begin(const StateMsg& msg) override { publisher_.step_begin(msg); }
    void publish_snapshot(const AppState& state) override { publisher_.publish(state); }
    void step_done(const AppState& state) override { publisher_.step_done(state); }
    std::vector<std::uint8_t> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }

private:
    ui::SnapshotPublisher publisher_;
    std::shared_ptr<ChosenFileDesktop> desktop_;
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> commands_;
};

QWindow* window_of(QObject* target) {
    if (auto* window = qobject_cast<QWindow*>(target)) return window;
    if (auto* item = qobject_cast<QQuickItem*>(target)) return item->window();
    return nullptr;
}

QImage render(QObject* target) {
    auto* window = qobject_cast<QQuickWindow*>(window_of(target));
    return window != nullptr ? window->grabWindow() : QImage();
}

// The window shows what the user created as soon as the backend announces it.
fx::LoopbackBackend::Options announcing() {
    fx::LoopbackBackend::Options options;
    options.announce_writes = true;
    return options;
}

}  // namespace

// Members in the order they must start; they end in reverse: the loop stops before the bridge
// it delivers to, the backend, and the home whose variables point the core at its folder.
struct ScreenHarness::Core {
    PrivateHome home;
    fx::LoopbackBackend backend{announcing()};
    std::shared_ptr<ChosenFileDesktop> desktop = std::make_shared<ChosenFileDesktop>();
    std::unique_ptr<ui::UiBridge> bridge;
    std::unique_ptr<ScreenObserver> observer;
    std::unique_ptr<app::NetworkThread> thread;

    explicit Core(const QVariantMap& files) {
        std::filesystem::create_directories(home.data_dir());
        for (auto it = files.begin(); it != files.end(); ++it) {
            std::ofstream(home.data_dir() / it.key().toStdString()) << it.value().toString().toStdString();
        }
        fx::add_misc_routes(backend);
        fx::add_social_routes(backend);
        fx::add_conv_routes(backend);
        fx::add_servers_routes(backend);
        start_client();
    }
    ~Core() { stop_client(); }

    void start_client() {
        auto [tx, rx] = runtime::make_channel<StateMsg>();
        bridge = std::make_unique<ui::UiBridge>(tx);
        observer = std::make_unique<ScreenObserver>(ui::deliver_to(bridge.get()), desktop);
        thread = std::make_unique<app::NetworkThread>(backend.base_url(), std::move(rx), tx, *observer, 2);
    }
    void stop_client() {
        thread->stop();
        thread.reset();
        // A window of the test may still bind to the interface until the event loop runs again.
        bridge.release()->deleteLater();
    }
};

ScreenHarness::ScreenHarness(QQmlEngine* engine) : engine_(engine) { restart(); }

ScreenHarness::~ScreenHarness() = default;

QObject* ScreenHarness::bridge() const { return &core_->bridge->window(); }

QString ScreenHarness::api_url() const { return QString::fromStdString(core_->backend.base_url()); }

QString ScreenHarness::screenshot_dir() const {
    const QByteArray dir = qgetenv("QUORVANE_SCREENSHOT_DIR");
    return dir.isEmpty() ? QDir::current().filePath(QStringLiteral("screenshots")) : QString::fromLocal8Bit(dir);
}

void ScreenHarness::restart() { restart_with_files({}); }

void ScreenHarness::restart_with_files(const QVariantMap& files) {
    core_.reset();  // the old home's variables are put back before the new home sets its own
    core_ = std::make_unique<Core>(files);
    const QString id = QString::fromLatin1(ui::image_provider_id);
    engine_->removeImageProvider(id);
    engine_->addImageProvider(id, core_->bridge->make_image_provider());
    emit restarted();
}

void ScreenHarness::restart_client() {
    core_->stop_client();
    core_->start_client();
    const QString id = QString::fromLatin1(ui::image_provider_id);
    engine_->removeImageProvider(id);
    engine_->addImageProvider(id, core_->bridge->make_image_provider());
    emit restarted();
}

QString ScreenHarness::data_file(const QString& name) const {
    QFile file(QDir(QString::fromStdString(core_->home.data_dir().string())).filePath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void ScreenHarness::add_user(const QString& username, const QString& password, const QString& email, bool verified) {
    core_->backend.with_data([&](fx::BackendData& data) {
        const std::string id = "u-" + username.toStdString();
        data.world.add_user(id, username.toStdString(), {},
                            {{"email", email.toStdString()}, {"email_verified", verified}});
        data.world.passwords[id] = password.toStdString();
    });
}

void ScreenHarness::befriend(const QString& username_a, const QString& username_b) {
    core_->backend.with_data([&](fx::BackendData& data) {
        auto* a = data.world.user_by_name(username_a.toStdString());
        auto* b = data.world.user_by_name(username_b.toStdString());
        if (a != nullptr && b != nullptr) data.world.befriend((*a)["id"].get<std::string>(), (*b)["id"].get<std::string>());
    });
}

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

void ScreenHarness::stall(const QString& method, const QString& pattern) {
    core_->backend.answer(method.toStdString(), pattern.toStdString(), fx::Reply::with_mode(fx::Reply::Mode::NoReply));
}

void ScreenHarness::clear_answers() { core_->backend.clear_answers(); }

int ScreenHarness::requests_to(const QString& method, const QString& path) const {
    int n = 0;
    for (const auto& r : core_->backend.requests()) {
        const std::string target = r.target.substr(0, r.target.find('?'));
        if (r.method == method.toStdString() && target == path.toStdString()) ++n;
    }
    return n;
}

QVariantList ScreenHarness::window_commands() const {
    QVariantList list;
    for (auto c : core_->observer->commands()) list.push_back(static_cast<int>(c));
    return list;
}

void ScreenHarness::type_text(QObject* target, const QString& text) {
    QWindow* window = window_of(target);
    if (window == nullptr) return;
    for (const QChar c : text) {
        QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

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

QString ScreenHarness::screenshot(QObject* target, const QString& name) {
    const QImage image = render(target);
    QDir dir(screenshot_dir());
    if (image.isNull() || !dir.mkpath(QStringLiteral("."))) return {};
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    return image.save(path) ? path : QString();
}

QVariant ScreenHarness::accessible_text(QObject* item, const QString& which) const {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(item);
    if (iface == nullptr) return {};
    return iface->text(which == QStringLiteral("value") ? QAccessible::Value : QAccessible::Name);
}

namespace {

void collect_values(QAccessibleInterface* node, QStringList& values, int depth) {
    if (node == nullptr || depth > 64) return;
    values.push_back(node->text(QAccessible::Value));
    for (int i = 0; i < node->childCount(); ++i) collect_values(node->child(i), values, depth + 1);
}

}  // namespace

QStringList ScreenHarness::accessible_values(QObject* target) const {
    QStringList values;
    if (QWindow* window = window_of(target)) collect_values(QAccessible::queryAccessibleInterface(window), values, 0);
    return values;
}

QColor ScreenHarness::pixel(QObject* target, int x, int y) {
    const QImage image = render(target);
    return image.valid(x, y) ? image.pixelColor(x, y) : QColor();
}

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
    core_->desktop->choose(path.isEmpty() ? std::nullopt : std::optional<std::filesystem::path>(path.toStdString()));
}

int ScreenHarness::file_dialogs_shown() const { return core_->desktop->shown(); }

}  // namespace quorvane::testing
