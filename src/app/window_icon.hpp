#pragma once
// The main window's icon: the normal picture, or the unread one while something waits to be
// read, switched on the UI thread after each applied snapshot. The pictures are the tray's
// artwork, decoded at the first change of the flag: nothing before it sets an icon, and a start
// that never sees an unread message never decodes them. Artwork that cannot be decoded leaves
// the window's icon alone for good.
#include <functional>
#include <optional>

#include <QIcon>

#include "app/tray_icon.hpp"

class QWindow;

namespace quorvane::app {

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
