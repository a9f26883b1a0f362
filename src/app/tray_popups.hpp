#pragma once
// The menu and the tooltip of the tray icon on the X road, where the notification area draws
// neither: two small Qt Quick windows (ui/tray), each made when first shown, in the engine given
// (the main window's, so they follow its scale) or in one of their own.
#include <functional>
#include <memory>

#include <QObject>
#include <QPoint>
#include <QString>

class QQmlEngine;
class QQuickWindow;

namespace quorvane::app {

class TrayPopups : public QObject {
    Q_OBJECT
public:
    TrayPopups(QQmlEngine* engine, std::function<void(const QString& id)> chosen);
    ~TrayPopups() override;

    //! Opens the menu at `at` (global pixels), inside the screen, with the keyboard and pointer
    //! on it; choosing an entry closes it and hands its id on.
    void open_menu(QPoint at);
    void close_menu();
    //! Shows the tooltip beside `at` until hide_tool_tip.
    void show_tool_tip(QPoint at, const QString& text);
    void hide_tool_tip();

    //! The windows once made (null before).
    QQuickWindow* menu() const { return menu_.get(); }
    QQuickWindow* tool_tip() const { return tool_tip_.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void chosen(const QString& id);
    void dismissed();

private:
    std::unique_ptr<QQuickWindow> make(const char* file);
    QQmlEngine* engine();

    QQmlEngine* engine_;
    std::unique_ptr<QQmlEngine> own_engine_;
    std::function<void(const QString&)> chosen_;
    std::unique_ptr<QQuickWindow> menu_;
    std::unique_ptr<QQuickWindow> tool_tip_;
};

}  // namespace quorvane::app
