#pragma once
// A PNG scaled down while it is decoded, with a three-lobe Lanczos filter. Rows are filtered one
// at a time as the decoder gives them, so a large picture never lies in memory whole (the tray's
// 1254-pixel artwork would take 6 MB decoded, just after the first frame).
#include <QByteArray>
#include <QImage>

namespace quorvane::app {

//! The picture of `png` at `width` x `height`, 8-bit RGBA, not premultiplied; a null image when
//! `png` is no PNG that can be read. Colours are filtered premultiplied by their alpha, so a
//! transparent pixel lends no colour to its neighbours. An interlaced PNG is decoded whole first.
QImage decode_png_scaled(const QByteArray& png, int width, int height);

}  // namespace quorvane::app
