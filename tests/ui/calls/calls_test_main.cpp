// Runs the call screen tests (tst_*.qml in this folder): the screen harness of ../screens, with
// a private PulseAudio server started before the application object, so that Qt's sound-server
// connection goes to it and both clients have a microphone and a speaker. Calls use host
// candidates only: nothing leaves the machine.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "media/devices/pulse_server.hpp"
#include "screens/screen_harness.hpp"
#include "ui/fonts.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        if (auto fonts = quorvane::ui::load_fonts(); !fonts) qFatal("%s", fonts.error().c_str());
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto* harness = new quorvane::testing::ScreenHarness(engine);
        harness->setParent(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
    }
};

int main(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);  // the microphone's pipe closes with the server
    setenv("QUORVANE_ICE_SERVERS", "", 1);
    auto server = quorvane::testing::PulseServer::start();
    if (!server) {
        std::fprintf(stderr, "no sound server for the call tests: %s\n", server.error().c_str());
        return 1;
    }
    std::unique_ptr<quorvane::testing::PulseServer> pulse(*server);
    pulse->load_standard_devices();
    Setup setup;
    return quick_test_main_with_setup(argc, argv, "calls", nullptr, &setup);
}

#include "calls_test_main.moc"
