#pragma once
// A reserve of script text kept alive in a QML engine, so that its collector runs far less often
// while lists are scrolled.
//
// The engine collects whenever the text held by its strings has grown by a limit it sets from the
// text alive after the last collection: at least 128 KB, and twice the live text once that fills
// three quarters of the limit. Every string a binding reads from C++ becomes a script string, and
// a scrolled list converts that much in a few frames, so the client's small live text kept the
// limit at its floor and a collection (several milliseconds, the whole heap marked) fell inside
// every fourteenth frame. Alive, the reserve raises the limit to twice its size. Its characters
// are never written, so the system does not back its pages with memory: it costs address space.
#include <cstddef>

#include <QJSValue>

class QJSEngine;

namespace quorvane::ui {

//! The reserve's size in characters: 4 MB of address space, a limit of about 8 MB of text.
inline constexpr std::size_t script_reserve_chars = std::size_t{2} * 1024 * 1024;

//! Makes the reserve a string of `engine`'s heap, alive while the value returned is kept: keep it
//! beside the engine, destroyed before it.
[[nodiscard]] QJSValue make_script_reserve(QJSEngine& engine, std::size_t chars = script_reserve_chars);

}  // namespace quorvane::ui
