#pragma once
// The main window's icon: the normal picture, or the unread one while something waits to be
// read, switched on the UI thread after each applied snapshot. The pictures are the tray's
// artwork, decoded at the first change of the flag: until then the window shows the program's
// small theme icon (application_icon), and a start that never sees an unread message never
// decodes them. Artwork that cannot be decoded leaves the window's icon alone for good.
#include <functional>
#include <optional>

#include <QIcon>

#include "app/tray_icon.hpp"

class QWindow;

namespace quorvane::app {

//! The program's icon as the desktop's theme has it, at 32, 64 and 128 pixels: small files, so
//! every window carries it from its first frame (before the unread switching below).
QIcon application_icon();

class WindowIcon {
public:
    explicit WindowIcon(std::function<TrayArtwork()> artwork = embedded_artwork);

    //! The unread flag of the snapshot just applied: the icon is set when the flag changed (the
    //! window is taken to show the normal one until the first change).
    void apply(QWindow& window, bool unread);

    //! Whether the unread picture is the one set.
    bool showing_unread() const { return showing_unread_; }
    //! Whether the pictures have been decoded.
    bool decoded() const { return icons_.has_value(); }
    //! The icon set for each state; null until decoded, and for good when the artwork failed.
    QIcon icon(bool unread) const;

private:
    struct Icons {
        QIcon normal, unread;
    };
    std::function<TrayArtwork()> artwork_;
    std::optional<Icons> icons_;
    bool showing_unread_ = false;
};

}  // namespace quorvane::app
