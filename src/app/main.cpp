// The process: one client per user, the window on the UI thread, the network loop behind it.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QUrl>

#include <cstdlib>
#include <expected>
#include <iostream>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <filesystem>
#include <future>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "app/command_line.hpp"
#include "app/desktop_id.hpp"
#include "app/display_check.hpp"
#include "app/desktop_notifications.hpp"
#include "app/network_thread.hpp"
#include "app/startup.hpp"
#include "app/tray_icon.hpp"
#include "app/window_icon.hpp"
#include "app/window_hooks.hpp"
#include "app/window_place.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "platform/data_dir.hpp"
#include "app/app_loop.hpp"
#include "platform/desktop_notification.hpp"
#include "platform/gpu_probe.hpp"
#include "platform/process.hpp"
#include "platform/single_instance.hpp"
#include "platform/url_scheme.hpp"
#include "media/devices/audio_device_list.hpp"
#include "media/devices/camera_scan.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "media/devices/qt_camera.hpp"
#include "media/devices/sound_player.hpp"
#include "tasks/update_check.hpp"
#include "ui/desktop_qt.hpp"
#include "ui/images/bundled_images.hpp"
#include "ui/fonts.hpp"
#include "ui/script_reserve.hpp"
#include "util/log.hpp"

namespace q = quorvane;

namespace {

// The screens before sign-in is done: sign-in (0) and the e-mail check (1).
constexpr int signed_out_screens = 1;

std::filesystem::path executable_path() {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/self/exe", ec);
}

q::TrayEvent tray_event(q::app::TrayReport r) {
    using Kind = q::app::TrayReport::Kind;
    switch (r.kind) {
        case Kind::Ready: return q::tray_event::Ready{};
        case Kind::Show: return q::tray_event::Show{};
        case Kind::Quit: return q::tray_event::Quit{};
        case Kind::Failed: break;
    }
    return std::move(r.failure);
}

const char* env_or_empty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The X display whose server is asked about direct rendering: none when the window will not
// go through X (Wayland, offscreen).
std::string_view x_display() {
    const std::string_view platform = env_or_empty("QT_QPA_PLATFORM");
    const bool on_x = platform.starts_with("xcb") || (platform.empty() && *env_or_empty("WAYLAND_DISPLAY") == '\0');
    return on_x ? env_or_empty("DISPLAY") : "";
}

// Before the first window: an OpenGL that is only a software rasterizer costs about half a
// second and tens of megabytes to start, where Qt Quick's software renderer draws at once.
void choose_renderer(const std::optional<std::string>& stored) {
    const bool qt_named = *env_or_empty("QT_QUICK_BACKEND") != '\0' || *env_or_empty("QSG_RHI_BACKEND") != '\0';
    const auto renderer = q::app::choose_renderer(env_or_empty("QUORVANE_RENDERER"), stored.value_or(""),
                                                  qt_named, q::platform::only_software_opengl, x_display());
    if (renderer == q::app::Renderer::Software) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        q::log::line("Drawing with the software renderer");
    }
}

// Blocks of 128 KiB and more are mapped and given back when freed. glibc otherwise raises this
// limit to the largest block freed so far, and the start-up's large passing buffers then stay in
// the heap for good: about 18 MB at the first frame.
void give_large_blocks_back() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// xdg-mime is a shell script of a dozen programs: a fifth of a second or more that the window
// need not wait for. It runs on a thread of its own from here, with the environment as it is now
// (joined when the thread returned goes).
std::jthread register_url_scheme_aside(const std::filesystem::path& exe) {
    if (exe.empty()) return {};
    return std::jthread([exe] {
        if (auto registered = q::platform::register_url_scheme(exe); !registered) {
            q::log::line("warning: failed to register ozmira:// protocol: " + registered.error());
        }
    });
}

// What the start decides before any Qt object exists.
struct StartPlan {
    std::optional<std::string> link;
    std::unique_ptr<q::platform::InstanceListener> listener;  // none without the single-instance check
    std::string api_url;
    q::StartFiles files;
    std::shared_future<q::ui::FaceFiles> font_files;  // read on a thread of their own meanwhile
};

// The single instance, the data folder, the environment files, the backend and the plain settings
// files. The error is the exit code of a start that ends here: another instance took the link
// over, or the backend address is refused.
std::expected<StartPlan, int> plan_start(std::span<const char* const> args, const std::filesystem::path& exe) {
    StartPlan plan;
    plan.link = q::app::deep_link_arg(args);
    const auto instance_dir = q::platform::instance_dir();
    auto claim = q::platform::claim_single_instance(instance_dir);
    // Another instance runs: it gets the link and brings its window forward; this start ends.
    if (claim && !*claim) return std::unexpected(q::app::hand_to_running_instance(instance_dir, plan.link));
    if (!claim) q::log::line("warning: single-instance check unavailable: " + claim.error());
    if (claim) plan.listener = std::move(*claim);

    plan.font_files = q::ui::start_reading_font_configuration();

    // The data folder is decided here, once; everything below is handed it.
    const auto data_dir = q::platform::app_data_folder();
    if (q::platform::roaming_app_data_dir()) q::app::migrate_data_folder(data_dir);

    const char* env_dir = std::getenv("QUORVANE_ENV_DIR");
    q::app::load_env_files(q::app::env_files(exe, env_dir != nullptr ? env_dir : "", data_dir));

    const char* api_env = std::getenv("API_URL");
    auto api_url = q::app::check_api_url(api_env != nullptr ? api_env : "");
    if (!api_url) {
        q::log::line("Bad API_URL: " + api_url.error());
        return std::unexpected(1);
    }
    q::log::line("Quorvane backend: " + *api_url);
    plan.api_url = std::move(*api_url);

    // The plain settings files are read once, here: the renderer and the scale are needed before
    // the first frame, and the loop takes the rest (and any notice about an unreadable file).
    plan.files = q::app::read_start_files(data_dir);
    plan.files.address_hint = q::app::builtin_address_hint(api_env != nullptr ? api_env : "", data_dir);
    choose_renderer(plan.files.settings.renderer);
    return plan;
}

// No widgets: the tray and the file dialog are Qt Quick's and the platform's own.
void set_up_application() {
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The window's class and Wayland app id: the desktop entry's name and StartupWMClass.
    QGuiApplication::setApplicationName(QString::fromLatin1(q::app::desktop_id));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(q::app::desktop_id));
    QGuiApplication::setWindowIcon(q::app::application_icon());
}

// The main window, loaded with what its first screen needs; the reserve lives beside the engine.
struct LoadedWindow {
    QQuickWindow* window = nullptr;
    QJSValue script_reserve;
};

// Loads the window and the process-wide services it calls: notifications, sounds, fonts and the
// image providers. No window when the fonts or the window's QML cannot be loaded (said on
// standard error).
LoadedWindow load_window(QQmlApplicationEngine& engine, q::ui::UiBridge& bridge, const q::AppSender& tx,
                         const StartPlan& plan) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));  // the client's own module, in the resources
    // The QML loader thread starts on the window's files at once and compiles them while the UI
    // thread does the rest below; the load at the end finds them compiled or waits for what is left.
    const QUrl main_qml(QStringLiteral("qrc:/qt/qml/Quorvane/ui/main/Main.qml"));
    auto ahead = std::make_unique<QQmlComponent>(&engine, main_qml, QQmlComponent::Asynchronous);
    // A click on a notification brings the window forward and opens what it tells of.
    q::app::install_desktop_notifications(
        [tx](q::platform::NotificationTarget opens) { q::app::open_notified(tx, std::move(opens)); });
    // The sound player thread starts with the first sound asked for; the reducer's message
    // sounds reach it through the 800 ms gate.
    q::platform::install_sound_player([] { return q::media::start_sound_player(); });
    q::platform::set_message_sound_sink(
        [](std::optional<std::string> output) { q::platform::request_message_sound(std::move(output)); });
    if (auto fonts = q::ui::load_fonts(plan.font_files); !fonts) {
        q::log::line("error: " + fonts.error());
        return {};
    }
    LoadedWindow loaded{nullptr, q::ui::make_script_reserve(engine)};
    engine.addImageProvider(QString::fromLatin1(q::ui::image_provider_id), bridge.make_image_provider());
    auto* bundled_images = new q::ui::BundledImages;
    // The sign-in card's banner is decoded on a thread of its own while the window loads (the
    // copy for a screen at scale 1; a larger one asks for the other, which is read then).
    bundled_images->prepare(QStringLiteral("ui/auth/banner_card.png"));
    engine.addImageProvider(QString::fromLatin1(q::ui::bundled_images_id), bundled_images);
    engine.setInitialProperties({{QStringLiteral("bridge"), QVariant::fromValue(&bridge.window())}});
    q::ui::prepare_first_screen_fonts(plan.files.settings.ui_scale.value_or(1.0f));
    engine.load(main_qml);
    ahead.reset();
    loaded.window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (loaded.window == nullptr) {
        q::log::line("error: the main window could not be created");
        return {};
    }
    loaded.window->resize(1180, 760);
    // A small screen (or a large scale) gets a window it can hold, frame and all.
    q::app::keep_on_screen(*loaded.window);
    return loaded;
}

// What surrounds the window on the UI thread: its icon, the close and quit keys, the second
// starts' listener, the loop's observer with the desktop and the devices, the tray, and Qt's
// device layer brought up past the sign-in screens.
class AroundWindow {
public:
    AroundWindow(QQuickWindow* window, QQmlApplicationEngine& engine, q::ui::UiBridge& bridge, const q::AppSender& tx,
                 std::unique_ptr<q::platform::InstanceListener> listener);
    ~AroundWindow() { stop_listening(); }
    AroundWindow(const AroundWindow&) = delete;
    AroundWindow& operator=(const AroundWindow&) = delete;

    q::app::WindowObserver& observer() { return observer_; }
    void stop_listening();

private:
    void listen_for_second_starts(const q::AppSender& tx);
    void bring_up_tray_after_first_frame(QQuickWindow* window, QQmlApplicationEngine& engine, const q::AppSender& tx);
    void bring_up_devices_past_sign_in(QQuickWindow* window, q::ui::UiBridge& bridge);

    // The window's icon follows the unread flag of each applied snapshot.
    q::app::WindowIcon window_icon_;
    // The tray, once it is up, looks again at the flag with each snapshot.
    std::optional<q::app::TrayIcon> tray_;
    q::app::CloseRequests close_requests_;
    q::app::QuitKeys quit_keys_;
    std::unique_ptr<q::platform::InstanceListener> listener_;
    std::thread listener_thread_;
    q::app::WindowObserver observer_;
    bool devices_asked_ = false;
    // Joined before the tray and the observer it reaches go.
    std::jthread tray_artwork_;
};

// The device objects bring Qt's device layer up only when first asked or at the bring-up below;
// nothing lists devices before the user opens the voice settings or starts a recording.
q::app::WindowObserver make_observer(QQuickWindow* window, q::ui::UiBridge& bridge) {
    const auto device_lists = std::make_shared<q::media::AudioDeviceList>(q::media::DeviceLayer::Later);
    q::ui::DeviceLists lists{[device_lists] { return device_lists->inputs(); },
                             [device_lists] { return device_lists->outputs(); }};
    return q::app::WindowObserver(window, q::ui::deliver_to(&bridge), std::make_shared<q::ui::QtDesktop>(std::move(lists), window),
                                  std::make_shared<q::media::QtAudioHost>(q::media::DeviceLayer::Later));
}

AroundWindow::AroundWindow(QQuickWindow* window, QQmlApplicationEngine& engine, q::ui::UiBridge& bridge,
                           const q::AppSender& tx, std::unique_ptr<q::platform::InstanceListener> listener)
    : close_requests_(tx), quit_keys_(tx), listener_(std::move(listener)), observer_(make_observer(window, bridge)) {
    bridge.on_unread([this, window](bool unread) {
        window_icon_.apply(*window, unread);
        if (tray_) tray_->poll();
    });
    window->installEventFilter(&close_requests_);
    QGuiApplication::instance()->installEventFilter(&quit_keys_);
    listen_for_second_starts(tx);
    // The invite scanner's camera: Qt Multimedia's first camera, read by ZXing.
    observer_.use_camera(std::make_shared<q::media::CameraScanner>(
        std::make_shared<q::media::QtCameraSource>(q::media::DeviceLayer::Later)));
    observer_.apply_update = [](const q::ApplyUpdateRequest& update) {
        q::update_check::apply_update(q::update_check::configured_settings(), update.path, update.restart);
    };
    bring_up_tray_after_first_frame(window, engine, tx);
    bring_up_devices_past_sign_in(window, bridge);
}

void AroundWindow::listen_for_second_starts(const q::AppSender& tx) {
    if (!listener_) return;
    listener_thread_ = std::thread([listener = listener_.get(), tx] {
        // Every second start brings the window forward, out of the tray too, and then opens its link.
        listener->serve([&](std::string l) { tx.send(q::LinksMsg{q::msg::OpenLink{std::move(l)}}); },
                        q::platform::instance_read_limit,
                        [&] { tx.send(q::ResultMsg{q::msg::TrayEventReceived{q::tray_event::Show{}}}); });
    });
}

void AroundWindow::stop_listening() {
    if (!listener_thread_.joinable()) return;
    listener_->stop();
    listener_thread_.join();
}

// The tray lives on the UI thread; its reports reach the loop like any other message. Its menu,
// artwork and icon are nothing the window shows: they come up after the first frame, with the
// session bus that notifications are asked about. Its two large pictures are decoded on a thread
// of their own, so the window takes the user's first keys and clicks at once; the icon is made on
// the UI thread when they are ready.
void AroundWindow::bring_up_tray_after_first_frame(QQuickWindow* window, QQmlApplicationEngine& engine,
                                                   const q::AppSender& tx) {
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [this, &engine, window, tx] {
            q::app::ask_notification_capabilities();
            tray_artwork_ = std::jthread([this, &engine, window, tx] {
                auto images = q::app::prepare_tray_images(q::app::embedded_artwork());
                QMetaObject::invokeMethod(
                    window,
                    [this, &engine, tx, images = std::move(images)]() mutable {
                        tray_.emplace(
                            [tx](q::app::TrayReport r) {
                                return tx.send(q::ResultMsg{q::msg::TrayEventReceived{tray_event(std::move(r))}});
                            },
                            [this] { return observer_.unread(); }, std::move(images), &engine);
                    },
                    Qt::QueuedConnection);
            });
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

// Qt's device layer loads the media plugin and connects to the sound server: nothing the sign-in
// screens show or sound. Its first use decides the thread it lives on, so it comes up on the UI
// thread, after the first frame past them.
void AroundWindow::bring_up_devices_past_sign_in(QQuickWindow* window, q::ui::UiBridge& bridge) {
    QObject::connect(&bridge.window(), &q::ui::MainWindow::app_screen_changed, window, [this, &bridge, window] {
        if (devices_asked_ || bridge.window().app_screen() <= signed_out_screens) return;
        devices_asked_ = true;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { q::media::bring_up_audio_devices(); },
                         static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    give_large_blocks_back();
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0);
    if (const auto answered = q::app::answer_command_line(args, std::cout, std::cerr)) return *answered;
    // Before anything else is said or claimed: without a display Qt would abort the process.
    if (!q::app::display_reachable({env_or_empty("QT_QPA_PLATFORM"), env_or_empty("DISPLAY"),
                                    env_or_empty("WAYLAND_DISPLAY"), env_or_empty("XDG_RUNTIME_DIR")})) {
        std::cerr << q::app::no_display_text << '\n';
        return 1;
    }
    const auto exe = executable_path();
    const std::jthread url_scheme_registration = register_url_scheme_aside(exe);
    auto plan = plan_start(args, exe);
    if (!plan) return plan.error();

    QGuiApplication app(argc, argv);
    set_up_application();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    // The window's interface is made before the engine: the window goes before it.
    q::ui::UiBridge bridge(tx);
    QQmlApplicationEngine engine;
    const LoadedWindow loaded = load_window(engine, bridge, tx, *plan);
    if (loaded.window == nullptr) return 1;
    AroundWindow around(loaded.window, engine, bridge, tx, std::move(plan->listener));
    if (plan->link) tx.send(q::LinksMsg{q::msg::OpenLink{*plan->link}});
    // Four workers carry the client's tasks and subscriptions; one per core (15 here) each woke
    // about once a second while the client idled, for nothing.
    constexpr unsigned network_workers = 4;
    q::app::NetworkThread network(plan->api_url, std::move(plan->files), std::move(rx), tx, around.observer(),
                                  network_workers);

    loaded.window->show();
    const int rc = QGuiApplication::exec();

    network.stop();
    around.stop_listening();
    // A network thread that failed ends the process with a failure, not as a normal quit.
    return network.failed() ? 1 : rc;
}
