// Runs the screen tests (tst_*.qml in this folder): each test file gets its own engine with a
// ScreenHarness as the context property `harness`, the client's QML module and its image provider.
// With QUORVANE_TEST_X_WINDOWS set, the windows are real X windows on a private Xvfb, and
// `x_input` moves the pointer and turns the wheel there as the user does (xdotool).
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "screen_harness.hpp"
#include "ui/fonts.hpp"
#include "x_desktop.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

// Input the X server takes as from the user's own devices (XTEST), so it reaches the window
// through the window system as theirs does.
class XInput : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    //! Runs xdotool with `args` on the private display to its end, while the window goes on
    //! taking events (a spun wheel's notches reach it one by one, as it moves); its exit status,
    //! -1 when it could not start.
    Q_INVOKABLE int xdotool(const QStringList& args) const {
        std::vector<std::string> argv{"xdotool"};
        for (const auto& arg : args) argv.push_back(arg.toStdString());
        const auto pid = quorvane::platform::spawn_program(argv);
        if (!pid) return -1;
        int status = 0;
        while (::waitpid(*pid, &status, WNOHANG) == 0) QTest::qWait(1);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

class Setup : public QObject {
    Q_OBJECT
public:
    // Made before the application, which must find its display already there.
    Setup() {
        if (!qEnvironmentVariableIsSet("QUORVANE_TEST_X_WINDOWS")) return;
        x_ = std::make_unique<quorvane::testing::XServer>("1280x1024x24");
        if (!x_->started()) {
            std::fprintf(stderr, "no X server could be started (Xvfb)\n");
            std::exit(1);
        }
        qputenv("DISPLAY", x_->display().c_str());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // No session bus: without an address libdbus would start one through this display.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvane-no-session-bus");
        // What the program itself picks on a display with only software OpenGL.
        qputenv("QT_QUICK_BACKEND", "software");
    }

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        if (auto fonts = quorvane::ui::load_fonts(); !fonts) qFatal("%s", fonts.error().c_str());
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto* harness = new quorvane::testing::ScreenHarness(engine);
        harness->setParent(engine);  // ends with the engine, before the next file's starts
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
        if (x_) engine->rootContext()->setContextProperty(QStringLiteral("x_input"), new XInput{engine});
    }

private:
    std::unique_ptr<quorvane::testing::XServer> x_;
};

QUICK_TEST_MAIN_WITH_SETUP(screens, Setup)

#include "screens_test_main.moc"
