#include "app/window_place.hpp"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QObject>
#include <QPoint>
#include <QScreen>
#include <QVariant>

namespace quorvane::app {

namespace {

constexpr const char* kept_place = "quorvane_kept_place";

// Fits the window with the frame it has now; `move` also brings a frame that sticks out of the
// work area back into it.
void fit_now(QWindow& window, bool move) {
    QScreen* screen = window.screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = window.frameMargins();
    // At a fractional scale the logical sizes are rounded: a window as large as the logical room
    // could come out a screen pixel larger than the screen, so it is given one pixel less.
    const qreal ratio = window.devicePixelRatio();
    const int rounding = ratio == std::floor(ratio) ? 0 : 1;
    // The window names its least size (the narrowest layout that still works) beside its minimum.
    const QSize least(window.property("least_width").toInt(), window.property("least_height").toInt());
    const WindowFit fit = fit_window(window.size(), window.minimumSize(), least, area.size() - QSize(rounding, rounding), frame);
    window.setMinimumSize(fit.minimum);
    if (fit.size != window.size()) window.resize(fit.size);
    if (!move) return;
    const QSize outer = fit.size.grownBy(frame);
    const QPoint at = window.framePosition();
    const QPoint inside(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    if (inside != at) window.setFramePosition(inside);
}

// Once the window manager has framed the window (its first showing), fits it again with that frame.
class FitWhenFramed : public QObject {
public:
    explicit FitWhenFramed(QWindow& window) : QObject(&window), window_(window) { window.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Expose && window_.isExposed()) {
            window_.removeEventFilter(this);
            fit_now(window_, true);
            deleteLater();
        }
        return false;
    }

private:
    QWindow& window_;
};

}  // namespace

WindowFit fit_window(QSize wanted, QSize minimum, QSize least, QSize available, QMargins frame) {
    const QSize room(std::max(1, available.width() - frame.left() - frame.right()),
                     std::max(1, available.height() - frame.top() - frame.bottom()));
    // Each side apart: the minimum where the room holds it, else the least size, else the room.
    const auto side = [](int minimum, int least, int room) {
        if (minimum <= room) return minimum;
        return std::min(least > 0 ? std::min(least, minimum) : minimum, room);
    };
    return {wanted.boundedTo(room), QSize(side(minimum.width(), least.width(), room.width()),
                                          side(minimum.height(), least.height(), room.height()))};
}

void keep_on_screen(QWindow& window) {
    fit_now(window, false);
    new FitWhenFramed(window);
}

void hide_keeping_place(QWindow& window) {
    if (window.isVisible()) window.setProperty(kept_place, window.framePosition());
    window.hide();
}

void come_back_where_it_was(QWindow& window) {
    const QVariant place = window.property(kept_place);
    if (window.isVisible() || !place.isValid()) return;
    window.setFramePosition(place.toPoint());
}

}  // namespace quorvane::app
