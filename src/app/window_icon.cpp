#include "app/window_icon.hpp"

#include <QPixmap>
#include <QWindow>

#include "app/scaled_png.hpp"

namespace quorvane::app {

namespace {

// Decoded at a size a task bar or window switcher shows well, never the artwork's full 1254.
constexpr int picture_size = 256;

}  // namespace

WindowIcon::WindowIcon(TrayArtwork artwork)
    : normal_(decode_png_scaled(artwork.normal, picture_size, picture_size)),
      unread_(decode_png_scaled(artwork.unread, picture_size, picture_size)) {
    if (!usable()) return;
    normal_icon_ = QIcon(QPixmap::fromImage(normal_));
    unread_icon_ = QIcon(QPixmap::fromImage(unread_));
}

void WindowIcon::apply(QWindow& window, bool unread) {
    if (!usable() || unread == showing_unread_) return;
    window.setIcon(unread ? unread_icon_ : normal_icon_);
    showing_unread_ = unread;
}

}  // namespace quorvane::app
