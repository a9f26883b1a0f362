#pragma once
// One long-lived list model per model property. A new list of rows is applied as a diff against
// the rows shown: removals, moves and insertions by row key, and `dataChanged` for the rows whose
// content changed, so a one-row change never resets the model and the other rows keep their
// delegates (hover, press, scroll position).
#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QString>

#include <vector>

#include "ui/window/key_walk.hpp"
#include "ui/window/main_window_rows.hpp"

namespace quorvane::ui {

//! The rows of a plain string list: one role, "text" (QML's `modelData` reads it too).
template <>
struct RowTraits<QString> {
    static constexpr int field_count = 1;
    static QHash<int, QByteArray> role_names() { return {{Qt::UserRole, QByteArrayLiteral("text")}}; }
    static QVariant value(const QString& row, int) { return row; }
    static QString key(const QString& row) { return row; }
};

//! Keys made unique by their occurrence, so equal keys (two equal strings) pair up in order.
std::vector<QString> occurrence_keys(std::vector<QString> keys);

template <class Row>
class RowModel : public QAbstractListModel {
public:
    using Traits = RowTraits<Row>;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        const int field = role - Qt::UserRole;
        if (field < 0 || field >= Traits::field_count) return {};
        return Traits::value(rows_[static_cast<std::size_t>(index.row())], field);
    }

    QHash<int, QByteArray> roleNames() const override { return Traits::role_names(); }

    const std::vector<Row>& rows() const { return rows_; }

    //! Makes the model show `next`, notifying only what changed.
    void apply(std::vector<Row> next) {
        if (rows_.empty()) {
            // The first list, or one after an empty one: every row is new, and no key is compared.
            if (next.empty()) return;
            beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
            rows_ = std::move(next);
            endInsertRows();
            return;
        }
        // Same length: when every row that differs keeps its key, only those rows change.
        const auto changed = changed_in_place(
            rows_, next, [](const Row& a, const Row& b) { return a == b; },
            [](const Row& a, const Row& b) { return Traits::key(a) == Traits::key(b); });
        if (changed) {
            for (const std::size_t i : *changed) replace(i, std::move(next[i]));
            return;
        }
        apply_by_keys(std::move(next));
    }

    //! Replaces one row, notifying only when it changed.
    void set_row(std::size_t i, Row row) {
        if (rows_.at(i) == row) return;
        replace(i, std::move(row));
    }

    //! Puts `row` in at `i` (at most `rows().size()`), for a caller that knows where it goes.
    void insert_row(std::size_t i, Row row) {
        const int at = static_cast<int>(i);
        beginInsertRows({}, at, at);
        rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), std::move(row));
        endInsertRows();
    }

    //! Takes the row at `i` out and gives it back.
    Row take_row(std::size_t i) {
        const int at = static_cast<int>(i);
        beginRemoveRows({}, at, at);
        Row row = std::move(rows_.at(i));
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
        endRemoveRows();
        return row;
    }

private:
    //! Puts `row` in place of a different row at `i` and names the roles whose values changed, so
    //! a view updates only what reads them.
    void replace(std::size_t i, Row row) {
        QList<int> roles;
        for (int field = 0; field < Traits::field_count; ++field) {
            if (Traits::value(rows_[i], field) != Traits::value(row, field)) roles.push_back(Qt::UserRole + field);
        }
        rows_[i] = std::move(row);
        const auto at = index(static_cast<int>(i));
        emit dataChanged(at, at, roles);
    }

    std::vector<QString> keys_of(const std::vector<Row>& rows) const {
        std::vector<QString> keys;
        keys.reserve(rows.size());
        for (const auto& r : rows) keys.push_back(Traits::key(r));
        return occurrence_keys(std::move(keys));
    }

    void apply_by_keys(std::vector<Row> next) {
        const auto pos = [](std::size_t i) { return static_cast<std::ptrdiff_t>(i); };
        walk_by_keys<QSet<QString>>(
            keys_of(rows_), keys_of(next),
            [&](std::size_t first, std::size_t last) {
                beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
                rows_.erase(rows_.begin() + pos(first), rows_.begin() + pos(last) + 1);
                endRemoveRows();
            },
            [&](std::size_t from, std::size_t to) {
                beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(to));
                std::rotate(rows_.begin() + pos(to), rows_.begin() + pos(from), rows_.begin() + pos(from) + 1);
                endMoveRows();
            },
            [&](std::size_t first, std::size_t end) {
                beginInsertRows({}, static_cast<int>(first), static_cast<int>(end) - 1);
                rows_.insert(rows_.begin() + pos(first), std::make_move_iterator(next.begin() + pos(first)),
                             std::make_move_iterator(next.begin() + pos(end)));
                endInsertRows();
            },
            [&](std::size_t i) {
                if (!(rows_[i] == next[i])) replace(i, std::move(next[i]));
            });
    }

    std::vector<Row> rows_;
};

using StringListModel = RowModel<QString>;

}  // namespace quorvane::ui
