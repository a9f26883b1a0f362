#include "ui/script_reserve.hpp"

#include <QJSEngine>
#include <QString>

namespace quorvane::ui {

QJSValue make_script_reserve(QJSEngine& engine, std::size_t chars) {
    // resize() leaves the new characters unwritten; a buffer this large comes straight from the
    // system, whose pages stay unbacked until written.
    QString reserve;
    reserve.resize(static_cast<qsizetype>(chars));
    // A QJSValue made from a QString holds it in C++; set into a script array it becomes a string
    // of the engine's heap, counted with the rest, and the array is alive while the value is.
    QJSValue holder = engine.newArray(1);
    holder.setProperty(0, QJSValue(reserve));
    return holder;
}

}  // namespace quorvane::ui
