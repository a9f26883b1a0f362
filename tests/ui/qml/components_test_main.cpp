// Runs the QML tests of the shared widgets against the client's own QML module.
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

#include "ui/window/main_window_stand_ins.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    // The module's files live in the resources under the standard prefix.
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }

public:
    // The window interface's areas with every property writable (`import QuorvaneStandIns`).
    Setup() { quorvane::ui::register_stand_ins("QuorvaneStandIns"); }
};

QUICK_TEST_MAIN_WITH_SETUP(components, Setup)

#include "components_test_main.moc"
