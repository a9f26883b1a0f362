#pragma once
// The main window on whatever screen it opens: its size and its minimum cut to what the screen's
// work area holds (the layout's own minimum kept where there is room, else the least size its
// layout works at, properties "least_width" and "least_height" of the window), moved into that area once
// its frame is known, and back where it stood when it returns from the tray.
#include <QMargins>
#include <QSize>
#include <QWindow>

namespace quorvane::app {

struct WindowFit {
    QSize size;
    QSize minimum;
};

//! `wanted` cut to the work area `available` less the window's `frame`; on each side `minimum`
//! where that room holds it, else `least` (the smallest layout that still works; 0 for none),
//! cut to the room as well.
WindowFit fit_window(QSize wanted, QSize minimum, QSize least, QSize available, QMargins frame);

//! Fits `window` to its screen now, and again with its frame when it is first shown.
void keep_on_screen(QWindow& window);

//! Hides `window`, keeping where it stands; come_back_where_it_was puts it there before it shows.
void hide_keeping_place(QWindow& window);
void come_back_where_it_was(QWindow& window);

}  // namespace quorvane::app
