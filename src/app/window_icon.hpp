#pragma once
// The main window's icon: the normal picture, or the unread one while something waits to be
// read, switched on the UI thread after each applied snapshot. The pictures are the tray's
// artwork; artwork that cannot be decoded leaves the window's icon alone for good.
#include <QIcon>
#include <QImage>

#include "app/tray_icon.hpp"

class QWindow;

namespace quorvane::app {

class WindowIcon {
public:
    explicit WindowIcon(TrayArtwork artwork = embedded_artwork());

    //! The unread flag of the snapshot just applied: the icon is set when the flag changed (the
    //! window is taken to show the normal one until the first change).
    void apply(QWindow& window, bool unread);

    //! Whether the unread picture is the one set.
    bool showing_unread() const { return showing_unread_; }
    //! Whether both pictures could be decoded, so the icon follows the flag.
    bool usable() const { return !normal_.isNull() && !unread_.isNull(); }
    //! The pictures as set on the window, and the icons made of them.
    const QImage& normal_image() const { return normal_; }
    const QImage& unread_image() const { return unread_; }
    const QIcon& icon(bool unread) const { return unread ? unread_icon_ : normal_icon_; }

private:
    QImage normal_, unread_;
    QIcon normal_icon_, unread_icon_;
    bool showing_unread_ = false;
};

}  // namespace quorvane::app
