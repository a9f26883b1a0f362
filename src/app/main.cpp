// The process: one client per user, the window on the UI thread, the network loop behind it.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QUrl>

#include <cstdlib>
#include <iostream>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "app/command_line.hpp"
#include "app/desktop_id.hpp"
#include "app/desktop_notifications.hpp"
#include "app/network_thread.hpp"
#include "app/startup.hpp"
#include "app/tray_icon.hpp"
#include "app/window_icon.hpp"
#include "app/window_hooks.hpp"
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
    return q::tray_event::Failed{std::move(r.text)};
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

}  // namespace

int main(int argc, char* argv[]) {
#if defined(__GLIBC__)
    // Blocks of 128 KiB and more are mapped and given back when freed. glibc otherwise raises this
    // limit to the largest block freed so far, and the start-up's large passing buffers then stay
    // in the heap for good: about 18 MB at the first frame.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0), argc > 0 ? argc - 1 : 0);
    if (const auto answered = q::app::answer_command_line(args, std::cout)) return *answered;
    const auto link = q::app::deep_link_arg(args);
    const auto exe = executable_path();

    // xdg-mime is a shell script of a dozen programs: a fifth of a second or more that the window
    // need not wait for. It runs on a thread of its own from here, with the environment as it is
    // now (joined when main returns).
    std::jthread url_scheme_registration;
    if (!exe.empty()) {
        url_scheme_registration = std::jthread([exe] {
            if (auto registered = q::platform::register_url_scheme(exe); !registered) {
                q::log::line("warning: failed to register ozmira:// protocol: " + registered.error());
            }
        });
    }

    const auto instance_dir = q::platform::instance_dir();
    auto claim = q::platform::claim_single_instance(instance_dir);
    // Another instance runs: it gets the link and brings its window forward; this start ends.
    if (claim && !*claim) return q::app::hand_to_running_instance(instance_dir, link);
    if (!claim) q::log::line("warning: single-instance check unavailable: " + claim.error());

    const auto font_files = q::ui::start_reading_font_configuration();

    // The data folder is decided here, once; everything below is handed it.
    const auto data_dir = q::platform::app_data_folder();
    if (q::platform::roaming_app_data_dir()) q::app::migrate_data_folder(data_dir);

    std::vector<std::filesystem::path> env_dirs;
    if (!exe.empty()) env_dirs.push_back(exe.parent_path());
    if (const char* source = std::getenv("QUORVANE_ENV_DIR"); source != nullptr && *source != '\0') {
        env_dirs.emplace_back(source);
    }
    env_dirs.push_back(data_dir);  // an installed copy's: nothing is written beside /usr/bin
    q::app::load_env_files(env_dirs);

    const char* api_env = std::getenv("API_URL");
    const auto api_url = q::app::check_api_url(api_env != nullptr ? api_env : "");
    if (!api_url) {
        q::log::line("Bad API_URL: " + api_url.error());
        return 1;
    }
    q::log::line("Quorvane backend: " + *api_url);

    // The plain settings files are read once, here: the renderer and the scale are needed before
    // the first frame, and the loop takes the rest (and any notice about an unreadable file).
    auto start_files = q::app::read_start_files(data_dir);
    choose_renderer(start_files.settings.renderer);
    // No widgets: the tray and the file dialog are Qt Quick's and the platform's own.
    QGuiApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // The window's class and Wayland app id: the desktop entry's name and StartupWMClass.
    QGuiApplication::setApplicationName(QString::fromLatin1(q::app::desktop_id));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(q::app::desktop_id));
    QGuiApplication::setWindowIcon(q::app::application_icon());
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    // The device layer and the window's interface are made before the engine: the window goes
    // before them.
    q::ui::UiBridge bridge(tx);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));  // the client's own module, in the resources
    // The QML loader thread starts on the window's files at once and compiles them while the UI
    // thread does the rest of its start below; the load at the end finds them compiled or waits
    // for what is left.
    const QUrl main_qml(QStringLiteral("qrc:/qt/qml/Quorvane/ui/main/Main.qml"));
    auto ahead = std::make_unique<QQmlComponent>(&engine, main_qml, QQmlComponent::Asynchronous);
    // A click on a notification brings the window forward and opens the conversation it tells of.
    q::app::install_desktop_notifications([tx](std::optional<std::string> conversation) {
        tx.send(q::ResultMsg{q::msg::TrayEventReceived{q::tray_event::Show{}}});
        if (conversation) tx.send(q::ConversationsMsg{q::msg::OpenConversation{std::move(*conversation)}});
    });
    // The sound player thread starts with the first sound asked for; the reducer's message
    // sounds reach it through the 800 ms gate.
    q::platform::install_sound_player([] { return q::media::start_sound_player(); });
    q::platform::set_message_sound_sink(
        [](std::optional<std::string> output) { q::platform::request_message_sound(std::move(output)); });
    if (auto fonts = q::ui::load_fonts(font_files); !fonts) {
        q::log::line("error: " + fonts.error());
        return 1;
    }
    const QJSValue script_reserve = q::ui::make_script_reserve(engine);
    engine.addImageProvider(QString::fromLatin1(q::ui::image_provider_id), bridge.make_image_provider());
    auto* bundled_images = new q::ui::BundledImages;
    // The sign-in card's banner is decoded on a thread of its own while the window loads (the
    // copy for a screen at scale 1; a larger one asks for the other, which is read then).
    bundled_images->prepare(QStringLiteral("ui/auth/banner_card.png"));
    engine.addImageProvider(QString::fromLatin1(q::ui::bundled_images_id), bundled_images);
    engine.setInitialProperties({{QStringLiteral("bridge"), QVariant::fromValue(&bridge.window())}});
    q::ui::prepare_first_screen_fonts(start_files.settings.ui_scale.value_or(1.0f));
    engine.load(main_qml);
    ahead.reset();
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (window == nullptr) {
        q::log::line("error: the main window could not be created");
        return 1;
    }
    window->resize(1180, 760);
    // The window's icon follows the unread flag of each applied snapshot.
    q::app::WindowIcon window_icon;
    // The tray, once it is up, looks again at the flag with each snapshot (below).
    std::optional<q::app::TrayIcon> tray;
    bridge.on_unread([&window_icon, &tray, window](bool unread) {
        window_icon.apply(*window, unread);
        if (tray) tray->poll();
    });

    q::app::CloseRequests close_requests(tx);
    window->installEventFilter(&close_requests);
    q::app::QuitKeys quit_keys(tx);
    app.installEventFilter(&quit_keys);

    std::thread listener_thread;
    if (claim && *claim) {
        listener_thread = std::thread([listener = claim->get(), tx] {
            // Every second start brings the window forward, out of the tray too, and then opens its link.
            listener->serve([&](std::string l) { tx.send(q::LinksMsg{q::msg::OpenLink{std::move(l)}}); },
                            q::platform::instance_read_limit,
                            [&] { tx.send(q::ResultMsg{q::msg::TrayEventReceived{q::tray_event::Show{}}}); });
        });
    }
    if (link) tx.send(q::LinksMsg{q::msg::OpenLink{*link}});

    // Nothing lists devices before the user opens the voice settings or starts a recording.
    // The device objects bring Qt's device layer up only when first asked or at the bring-up below.
    const auto device_lists = std::make_shared<q::media::AudioDeviceList>(q::media::DeviceLayer::Later);
    q::ui::DeviceLists lists{[device_lists] { return device_lists->inputs(); },
                             [device_lists] { return device_lists->outputs(); }};
    q::app::WindowObserver observer(window, q::ui::deliver_to(&bridge), std::make_shared<q::ui::QtDesktop>(std::move(lists), window),
                                    std::make_shared<q::media::QtAudioHost>(q::media::DeviceLayer::Later));
    // The invite scanner's camera: Qt Multimedia's first camera, read by ZXing.
    observer.use_camera(std::make_shared<q::media::CameraScanner>(
        std::make_shared<q::media::QtCameraSource>(q::media::DeviceLayer::Later)));
    observer.apply_update = [](const q::ApplyUpdateRequest& update) {
        q::update_check::apply_update(q::update_check::configured_settings(), update.path, update.restart);
    };
    // The tray lives on the UI thread; its reports reach the loop like any other message. Its
    // menu, artwork and icon are nothing the window shows: they come up after the first frame, with
    // the session bus that notifications are asked about. Its two large pictures are decoded on a
    // thread of their own, so the window takes the user's first keys and clicks at once; the icon
    // is made on the UI thread when they are ready. The thread is joined before the window goes.
    std::jthread tray_artwork;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&tray, &tray_artwork, &observer, &engine, window, tx] {
            q::app::ask_notification_capabilities();
            tray_artwork = std::jthread([&tray, &observer, &engine, window, tx] {
                auto images = q::app::prepare_tray_images(q::app::embedded_artwork());
                QMetaObject::invokeMethod(
                    window,
                    [&tray, &observer, &engine, tx, images = std::move(images)]() mutable {
                        tray.emplace(
                            [tx](q::app::TrayReport r) {
                                return tx.send(q::ResultMsg{q::msg::TrayEventReceived{tray_event(std::move(r))}});
                            },
                            [&observer] { return observer.unread(); }, std::move(images), &engine);
                    },
                    Qt::QueuedConnection);
            });
        },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Qt's device layer loads the media plugin and connects to the sound server: nothing the
    // sign-in screens show or sound. Its first use decides the thread it lives on, so it comes
    // up on the UI thread, after the first frame past them.
    bool devices_asked = false;
    QObject::connect(&bridge.window(), &q::ui::MainWindow::app_screen_changed, window, [&bridge, &devices_asked, window] {
        if (devices_asked || bridge.window().app_screen() <= signed_out_screens) return;
        devices_asked = true;
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { q::media::bring_up_audio_devices(); },
                         static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    });
    // Four workers carry the client's tasks and subscriptions; one per core (15 here) each woke
    // about once a second while the client idled, for nothing.
    constexpr unsigned network_workers = 4;
    q::app::NetworkThread network(*api_url, std::move(start_files), std::move(rx), tx, observer, network_workers);

    window->show();
    const int rc = QGuiApplication::exec();

    network.stop();
    if (listener_thread.joinable()) {
        (*claim)->stop();
        listener_thread.join();
    }
    // A network thread that failed ends the process with a failure, not as a normal quit.
    return network.failed() ? 1 : rc;
}
