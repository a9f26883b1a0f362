#include "app/window_icon.hpp"

#include <QPixmap>
#include <QWindow>

#include "ui/images/png_reader.hpp"

namespace quorvane::app {

namespace {

// Decoded at a size a task bar or window switcher shows well, never the artwork's full 1254.
constexpr int picture_size = 256;

// Only the icons are kept: the decoded pictures live on inside them, once.
QIcon as_icon(const QByteArray& png) {
    const QImage picture = ui::decode_png_scaled(png, picture_size, picture_size);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

}  // namespace

QIcon application_icon() {
    QIcon icon;
    for (const char* size : {"32x32", "64x64", "128x128"})
        icon.addFile(QStringLiteral(":/quorvane/icon/%1/apps/quorvane.png").arg(QLatin1String(size)));
    return icon;
}

WindowIcon::WindowIcon(std::function<TrayArtwork()> artwork) : artwork_(std::move(artwork)) {}

QIcon WindowIcon::icon(bool unread) const {
    if (!icons_) return {};
    return unread ? icons_->unread : icons_->normal;
}

void WindowIcon::apply(QWindow& window, bool unread) {
    if (unread == showing_unread_) return;
    if (!icons_) {
        const TrayArtwork artwork = artwork_ ? artwork_() : TrayArtwork{};
        Icons made{as_icon(artwork.normal), as_icon(artwork.unread)};
        // Both or neither: a window left on the unread picture for good would say something waits.
        if (made.normal.isNull() || made.unread.isNull()) made = {};
        icons_ = std::move(made);
    }
    if (icons_->normal.isNull()) return;
    window.setIcon(unread ? icons_->unread : icons_->normal);
    showing_unread_ = unread;
}

}  // namespace quorvane::app
