#include "app/window_hooks.hpp"
#include "runtime/channel.hpp"

#include <QGuiApplication>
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

    std::thread([&] { observer.window_command(q::WindowQuit); }).join();
    QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
}
