/*
 * Joins three list models into one flat list by shifting row numbers. A group's first row is the
 * sum of the row counts before it, worked out from the live models at each call, so there is no
 * stored offset to keep in step. Reads go down from a flat row to a group and its own row, while
 * the models' change signals come up with the group's offset added. Replacing a group removes the
 * old rows, inserts the new ones and only then connects to the new model.
 */
#include "ui/window/member_groups.hpp"

#include <algorithm>

#include "ui/window/main_window_rows.hpp"

namespace quorvane::ui {

namespace {

// In the index order of `groups_`; the two must change together.
const std::array<QString, 3> group_names = {QStringLiteral("online"), QStringLiteral("offline"),
                                            QStringLiteral("bots")};

}  // namespace

MemberGroups::MemberGroups(QObject* parent) : QAbstractListModel(parent) {}

int MemberGroups::count(std::size_t group) const { return groups_[group] ? groups_[group]->rowCount() : 0; }

int MemberGroups::offset(std::size_t group) const {
    int at = 0;
    // With 3 online and 2 offline rows the bots start at 5. Passing the number of groups gives the
    // total, which is how rowCount uses it.
    for (std::size_t g = 0; g < group; ++g) at += count(g);
    return at;
}

int MemberGroups::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : offset(groups_.size());
}

QVariant MemberGroups::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    int row = index.row();
    for (std::size_t g = 0; g < groups_.size(); ++g) {
        const int n = count(g);
        // With counts 3, 2 and 1, flat row 4 is not below 3, becomes 1, and is row 1 of the
        // offline group. Only the group role is answered here; the others go to the group's own
        // model.
        if (row < n) return role == group_role ? QVariant(group_names[g]) : groups_[g]->data(groups_[g]->index(row, 0), role);
        row -= n;
    }
    return {};
}

QHash<int, QByteArray> MemberGroups::roleNames() const {
    // The member rows' roles whatever the groups are yet: a view reads them once, when it is given
    // the model, which may be before the groups are.
    QHash<int, QByteArray> names = RowTraits<MemberItem>::role_names();
    names.insert(group_role, QByteArrayLiteral("group"));
    return names;
}

void MemberGroups::set_group(std::size_t group, QAbstractItemModel* model) {
    if (groups_[group] == model) return;
    // Disconnected first, so that the old model's signals no longer reach this list while its rows
    // leave.
    for (const auto& link : links_[group]) disconnect(link);
    links_[group].clear();
    // Another list in the group's place: its old rows leave and the new ones come, in one step each.
    if (const int old = count(group); old > 0) {
        const int at = offset(group);
        // The range is announced while the old model still counts; clearing the pointer is what
        // makes the rows disappear.
        beginRemoveRows({}, at, at + old - 1);
        groups_[group] = nullptr;
        endRemoveRows();
    }
    groups_[group] = nullptr;
    if (model != nullptr && model->rowCount() > 0) {
        const int at = offset(group);
        // The group is still null here, so rowCount gives the old total until the pointer is set
        // between the begin and end calls.
        beginInsertRows({}, at, at + model->rowCount() - 1);
        groups_[group] = model;
        endInsertRows();
    }
    // Also covers an empty or null model, for which the insertion above is skipped.
    groups_[group] = model;
    if (model != nullptr) follow(group);
    emit groups_changed();
}

void MemberGroups::follow(std::size_t g) {
    QAbstractItemModel* m = groups_[g];
    auto& links = links_[g];
    using M = QAbstractItemModel;
    // The offset depends only on earlier groups, so it is the same before and after this group's
    // own change.
    links.push_back(connect(m, &M::rowsAboutToBeInserted, this, [this, g](const QModelIndex&, int first, int last) {
        beginInsertRows({}, offset(g) + first, offset(g) + last);
    }));
    links.push_back(connect(m, &M::rowsInserted, this, [this] { endInsertRows(); }));
    links.push_back(connect(m, &M::rowsAboutToBeRemoved, this, [this, g](const QModelIndex&, int first, int last) {
        beginRemoveRows({}, offset(g) + first, offset(g) + last);
    }));
    links.push_back(connect(m, &M::rowsRemoved, this, [this] { endRemoveRows(); }));
    links.push_back(connect(m, &M::rowsAboutToBeMoved, this,
                            [this, g](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                                const int at = offset(g);
                                // `to` is a row number from before the move, as `first` and `last`
                                // are, so the same shift fits all three.
                                beginMoveRows({}, at + first, at + last, {}, at + to);
                            }));
    links.push_back(connect(m, &M::rowsMoved, this, [this] { endMoveRows(); }));
    links.push_back(connect(m, &M::dataChanged, this,
                            [this, g](const QModelIndex& top, const QModelIndex& bottom, const QList<int>& roles) {
                                const int at = offset(g);
                                emit dataChanged(index(at + top.row()), index(at + bottom.row()), roles);
                            }));
    links.push_back(connect(m, &M::modelAboutToBeReset, this, [this] { beginResetModel(); }));
    links.push_back(connect(m, &M::modelReset, this, [this] { endResetModel(); }));
    // A new order of a group's rows is told as a reset: the rows' own indexes are not followed.
    links.push_back(connect(m, &M::layoutAboutToBeChanged, this, [this] { beginResetModel(); }));
    links.push_back(connect(m, &M::layoutChanged, this, [this] { endResetModel(); }));
    links.push_back(connect(m, &QObject::destroyed, this, [this, g] {
        // A reset, because a model being destroyed can no longer say how many rows leave with it.
        beginResetModel();
        groups_[g] = nullptr;
        links_[g].clear();
        endResetModel();
    }));
}

}  // namespace quorvane::ui
