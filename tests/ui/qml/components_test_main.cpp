// Runs the QML tests of the shared widgets against the client's own QML module.
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

class Setup : public QObject {
    Q_OBJECT
public slots:
    // The module's files live in the resources under the standard prefix.
    void qmlEngineAvailable(QQmlEngine* engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(components, Setup)

#include "components_test_main.moc"
