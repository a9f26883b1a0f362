/*
 * Wraps the tray icon of Qt's platform plugin, through Qt's private QPA classes, as a
 * TrayPresence. The factory at the end asks the platform theme for an icon and gives null unless a
 * tray is available, which lets the caller try another road. Otherwise the constructor does the
 * whole set-up: it registers the icon, then attaches the handlers, menu, image and tooltip. From
 * then on clicks go straight to copies of the handlers, until hide() ends it.
 */
#include "app/status_notifier_icon.hpp"

#include <vector>

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformmenu.h>
#include <qpa/qplatformsystemtrayicon.h>
#include <qpa/qplatformtheme.h>

namespace quorvane::app {
namespace {

// Starts out visible because construction registers the icon; once hidden it has no way back, and
// a new object is needed.
class StatusNotifierIcon : public TrayPresence {
public:
    StatusNotifierIcon(std::unique_ptr<QPlatformSystemTrayIcon> icon, const QImage& image, const TrayHandlers& handlers)
        : icon_(std::move(icon)) {
        menu_.reset(icon_->createMenu());
        icon_->init();
        // A host activates the item on a single click (a double click reaches nobody on this
        // road): that is what brings the window back here.
        QObject::connect(icon_.get(), &QPlatformSystemTrayIcon::activated, icon_.get(),
                         [activated = handlers.activated](QPlatformSystemTrayIcon::ActivationReason reason) {
                             // Other reasons, such as a middle click or a request for the context
                             // menu, are dropped.
                             if (reason == QPlatformSystemTrayIcon::Trigger || reason == QPlatformSystemTrayIcon::DoubleClick)
                                 activated();
                         });
        // A platform may offer no menu; the icon then works without one.
        if (menu_) {
            for (const auto& entry : tray_menu_items()) {
                std::unique_ptr<QPlatformMenuItem> item(menu_->createMenuItem());
                if (!item) continue;
                item->setText(QString::fromUtf8(entry.label));
                item->setEnabled(true);
                item->setVisible(true);
                const QString id = QString::fromLatin1(entry.id);
                // `chosen` and `id` are captured by value, since `handlers` may belong to the
                // caller only for the length of the constructor.
                QObject::connect(item.get(), &QPlatformMenuItem::activated, item.get(),
                                 [chosen = handlers.chosen, id] { chosen(id); });
                // A null second argument appends, so the entries keep the order of the table.
                menu_->insertMenuItem(item.get(), nullptr);
                menu_->syncMenuItem(item.get());
                items_.push_back(std::move(item));
            }
            icon_->updateMenu(menu_.get());
        }
        set_image(image);
        icon_->updateToolTip(QString::fromLatin1(tray_tool_tip));
    }
    ~StatusNotifierIcon() override { hide(); }

    void set_image(const QImage& image) override { icon_->updateIcon(QIcon(QPixmap::fromImage(image))); }
    void hide() override {
        // cleanup() runs once even though the destructor calls hide() again after an explicit one.
        if (!visible_) return;
        visible_ = false;
        icon_->cleanup();
    }
    bool visible() const override { return visible_; }

private:
    // Gone in the order QSystemTrayIcon's own go: the icon, then its menu, then the items.
    std::vector<std::unique_ptr<QPlatformMenuItem>> items_;
    std::unique_ptr<QPlatformMenu> menu_;
    std::unique_ptr<QPlatformSystemTrayIcon> icon_;
    bool visible_ = true;
};

}  // namespace

std::unique_ptr<TrayPresence> status_notifier_icon(const QImage& image, const TrayHandlers& handlers) {
    QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
    std::unique_ptr<QPlatformSystemTrayIcon> icon(theme != nullptr ? theme->createPlatformSystemTrayIcon() : nullptr);
    if (!icon || !icon->isSystemTrayAvailable()) return nullptr;
    return std::make_unique<StatusNotifierIcon>(std::move(icon), image, handlers);
}

}  // namespace quorvane::app
