#include "app/window_hooks.hpp"
#include "runtime/channel.hpp"

#include <QGuiApplication>
#include <QInputDevice>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace q = quorvane;

namespace {

QGuiApplication& hooks_app() {
    static int argc = 1;
    static char name[] = "window_hooks_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication instance(argc, argv);
    return instance;
}

// Runs the UI event loop until `done` holds or 5 s pass.
bool process_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// The quit command, sent from another thread as the loop sends it; what the UI event loop then
// ends with (99 when it is still running after 5 s).
int exit_after_quit(q::app::WindowObserver& observer) {
    std::thread([&] { observer.window_command(q::WindowQuit); }).join();
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    return QCoreApplication::exec();
}

}  // namespace

TEST(WindowHooks, CloseSendsOneRequestAndTheWindowStays) {
    hooks_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    QWindow window;
    window.show();
    q::app::CloseRequests requests(tx);
    window.installEventFilter(&requests);
    window.close();
    EXPECT_TRUE(window.isVisible());
    auto first = rx.try_recv();
    ASSERT_TRUE(first);
    EXPECT_TRUE(std::holds_alternative<q::msg::WindowCloseRequested>(std::get<q::WindowMsg>(*first)));
    EXPECT_FALSE(rx.try_recv());
}

TEST(WindowHooks, CommandsFromTheNetworkThreadReachTheWindowThroughTheEventLoop) {
    hooks_app();
    auto window = std::make_unique<QWindow>();
    window->show();
    q::app::WindowObserver observer(window.get(), [](q::ui::UiSnapshot) {});
    std::thread([&] { observer.window_command(q::WindowHide); }).join();
    EXPECT_TRUE(window->isVisible());  // nothing happens off the UI event loop
    ASSERT_TRUE(process_until([&] { return !window->isVisible(); }));
    std::thread([&] { observer.window_command(q::WindowShow); }).join();
    ASSERT_TRUE(process_until([&] { return window->isVisible(); }));

    window.reset();  // a command for a window that is gone is dropped
    std::thread([&] { observer.window_command(q::WindowHide); }).join();
    QCoreApplication::processEvents();

    EXPECT_EQ(exit_after_quit(observer), 0);
}

// The window refuses every close, yet the loop's quit ends the event loop: the quit must not
// go through the windows' close (QGuiApplication's quit() would ask each and be refused).
TEST(WindowHooks, TheQuitCommandEndsTheLoopThoughTheWindowRefusesToClose) {
    hooks_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    QWindow window;
    window.show();
    q::app::CloseRequests requests(tx);
    window.installEventFilter(&requests);
    q::app::WindowObserver observer(&window, [](q::ui::UiSnapshot) {});
    EXPECT_EQ(exit_after_quit(observer), 0);
    EXPECT_TRUE(window.isVisible());
}

// Control+Q in a window asks the loop to quit, as the tray's "Quit" does; other keys and a
// repeat of the key held down pass or send nothing more.
TEST(WindowHooks, ControlQAsksToQuit) {
    hooks_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    QWindow window;
    // A keyboard of the test's own: the default one would outlive the application at exit.
    const QInputDevice keyboard(QStringLiteral("keyboard"), 1, QInputDevice::DeviceType::Keyboard);
    q::app::QuitKeys keys(tx);
    QCoreApplication::instance()->installEventFilter(&keys);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool repeat;
        bool quits;
    } cases[] = {
        {Qt::Key_Q, Qt::ControlModifier, false, true},
        {Qt::Key_Q, Qt::ControlModifier, true, false},
        {Qt::Key_Q, Qt::NoModifier, false, false},
        {Qt::Key_Q, Qt::ControlModifier | Qt::ShiftModifier, false, false},
        {Qt::Key_W, Qt::ControlModifier, false, false},
    };
    for (const auto& c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, 0, 0, 0, QString(), c.repeat, 1, &keyboard);
        QCoreApplication::sendEvent(&window, &press);
        auto sent = rx.try_recv();
        EXPECT_EQ(sent.has_value(), c.quits) << c.key << " " << c.modifiers.toInt();
        if (sent) {
            const auto& result = std::get<q::ResultMsg>(*sent);
            const auto& tray = std::get<q::msg::TrayEventReceived>(result);
            EXPECT_TRUE(std::holds_alternative<q::tray_event::Quit>(tray.event));
        }
    }
    QCoreApplication::instance()->removeEventFilter(&keys);
}
