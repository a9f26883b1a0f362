// The floor the client's start-up is measured against: a Qt Quick window of the client's size
// with one Text, nothing else. bench_startup starts it beside the client, the same way, and
// prints the client's figures as ratios to it. QUORVANE_RENDERER=software picks the software
// renderer as the client does.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdlib>
#include <string_view>

int main(int argc, char* argv[]) {
    if (const char* renderer = std::getenv("QUORVANE_RENDERER");
        renderer != nullptr && std::string_view(renderer) == "software") {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1180
    height: 760
    visible: true
    color: "#1e1f22"
    Text {
        anchors.centerIn: parent
        text: "Welcome back!"
        color: "white"
        font.pixelSize: 24
    }
}
)");
    if (engine.rootObjects().isEmpty()) return 1;
    return QGuiApplication::exec();
}
