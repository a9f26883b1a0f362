// Runs the screen tests (tst_*.qml in this folder): each test file gets its own engine with a
// ScreenHarness as the context property `harness`, the client's QML module and its image provider.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include "screen_harness.hpp"
#include "ui/fonts.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        if (auto fonts = quorvane::ui::load_fonts(); !fonts) qFatal("%s", fonts.error().c_str());
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        auto* harness = new quorvane::testing::ScreenHarness(engine);
        harness->setParent(engine);  // ends with the engine, before the next file's starts
        engine->rootContext()->setContextProperty(QStringLiteral("harness"), harness);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(screens, Setup)

#include "screens_test_main.moc"
