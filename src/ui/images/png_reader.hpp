#pragma once
// The one PNG reader of the client's own pictures (the sign-in banner, the tray's artwork, the
// window's icon): libpng's row-by-row decoder, without any of Qt's image-format plugins (Qt's
// reader first reads the description of every plugin installed). A picture is decoded at its own
// size, or scaled down while it is decoded with a three-lobe Lanczos filter, rows filtered one at
// a time as the decoder gives them, so a large picture never lies in memory whole (the tray's
// 1254-pixel artwork would take 6 MB decoded). Pictures over 16,384 pixels a side are refused.
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace quorvane::ui {

//! A PNG file's picture at its own size: ARGB32, or RGB32 when the file has no transparency;
//! null when it is no PNG that can be read.
QImage decode_png(const QByteArray& png);
//! The width and height a PNG file declares, read from its header alone; invalid when it is no PNG.
QSize png_size(const QByteArray& png);
//! The picture of `png` at `width` x `height`, 8-bit RGBA, not premultiplied; a null image when
//! `png` is no PNG that can be read. Colours are filtered premultiplied by their alpha, so a
//! transparent pixel lends no colour to its neighbours. An interlaced PNG is decoded whole first
//! (up to 64 MB of RGBA).
QImage decode_png_scaled(const QByteArray& png, int width, int height);

}  // namespace quorvane::ui
