/*
 * Shows members as rows without copying them: a row is a pointer into the shared member list and
 * an online flag, and the full item is built only when it is read. Two caches hold built items,
 * the last row read and the whole list, and must be dropped or patched whenever rows or pictures
 * change. A new list is compared with the rows shown, first position by position and then by user
 * id, so that views hear only of real differences. The old list has to outlive that comparison,
 * since both the rows and their keys point into it.
 */
#include "ui/window/member_row_model.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "records/member.hpp"
#include "ui/rows/row_builders.hpp"
#include "ui/window/key_walk.hpp"

namespace quorvane::ui {

namespace {

using Traits = RowTraits<MemberItem>;

int avatar_role() {
    // Looked up by name, so it follows the order of the fields; the search runs once and its
    // result is kept.
    static const int role = Traits::role_names().key(QByteArrayLiteral("avatar"));
    return role;
}

//! Whether two members make the same row: every field the row shows (not the last-seen time,
//! which reaches the row as its online flag).
bool same_row_fields(const api::Member& a, const api::Member& b) {
    // One address means one member and spares the comparison. Loaded pictures are not compared
    // here: set_pictures reports them.
    return &a == &b || (a.user_id == b.user_id && a.display_name == b.display_name && a.avatar_color == b.avatar_color &&
                        a.avatar_image_url == b.avatar_image_url && a.is_owner == b.is_owner && a.is_bot == b.is_bot &&
                        a.platform_role == b.platform_role && a.roles == b.roles);
}

QString picture_in(const MemberPictures* pictures, const std::string& key) {
    // No map, no address and an address without a picture all give the same null string, so moving
    // between these cases is not a change.
    if (pictures == nullptr || key.empty()) return {};
    const auto found = pictures->find(key);
    return found == pictures->end() ? QString() : found->second;
}

//! A row's key: its user id and how many rows before it have the same one, so that equal ids
//! (which a server should never list) pair up in order.
struct Key {
    // A view into the member's own id, so a key must not outlive the list its row points into.
    std::string_view id;
    std::uint32_t nth = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    // The first occurrence hashes as its id alone; the factor spreads the later ones so that equal
    // ids do not share one hash.
    std::size_t operator()(const Key& k) const { return std::hash<std::string_view>{}(k.id) ^ (k.nth * 0x9E3779B97F4A7C15ull); }
};

template <class Rows>
std::vector<Key> keys_of(const Rows& rows) {
    std::vector<Key> keys;
    keys.reserve(rows.size());
    std::unordered_map<std::string_view, std::uint32_t> seen;
    for (const auto& r : rows) {
        const std::string_view id = r.member->user_id;
        keys.push_back({id, 0});
        // The first sight of an id stores 0 and each repeat counts up: ids "7", "9", "7" give
        // ("7", 0), ("9", 0), ("7", 1).
        if (const auto [at, fresh] = seen.try_emplace(id, 0); !fresh) keys.back().nth = ++at->second;
    }
    return keys;
}

}  // namespace

MemberRowModel::MemberRowModel() = default;
MemberRowModel::~MemberRowModel() = default;

int MemberRowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant MemberRowModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    const int field = role - Qt::UserRole;
    if (field < 0 || field >= Traits::field_count) return {};
    const auto i = static_cast<std::size_t>(index.row());
    // A view tends to read several roles of one row in turn, so keeping the last item built makes
    // that one build instead of one per role. The index is the cache's key, hence the reset
    // whenever rows shift.
    if (!last_ || last_->first != i) last_.emplace(i, make(rows_[i]));
    return Traits::value(last_->second, field);
}

QHash<int, QByteArray> MemberRowModel::roleNames() const { return Traits::role_names(); }

MemberItem MemberRowModel::make(const Row& row) const {
    RoleChipLists chips;
    MemberItem item = build_member_item(*row.member, row.online, chips);
    // The picture is looked up by its address at each build, so an item made before a new picture
    // map arrives is stale.
    item.avatar = picture_in(pictures_.get(), row.member->avatar_image_url);
    return item;
}

MemberItem MemberRowModel::row(std::size_t i) const { return make(rows_.at(i)); }

// Pointer subtraction, which needs the row to point into `list_`; show leaves every row doing so.
std::size_t MemberRowModel::member_at(std::size_t i) const { return static_cast<std::size_t>(rows_.at(i).member - list_->data()); }

const std::string& MemberRowModel::user_id_at(std::size_t i) const { return rows_.at(i).member->user_id; }

std::vector<std::string> user_ids_of_rows(std::initializer_list<const MemberRowModel*> groups, int first, int last) {
    std::vector<std::string> ids;
    long offset = 0;
    for (const MemberRowModel* group : groups) {
        const long rows = group->rowCount();
        // `first` and `last` number the rows as if the groups stood one after the other. For
        // groups of 3 and 4 rows and the range 2..4, the first group gives its row 2 and the
        // second its rows 0 and 1. The bounds are cut to each group, so an empty group or a range
        // past the end adds nothing.
        for (long row = std::max<long>(first, offset); row <= std::min<long>(last, offset + rows - 1); ++row)
            ids.push_back(group->user_id_at(static_cast<std::size_t>(row - offset)));
        offset += rows;
    }
    return ids;
}

const std::vector<MemberItem>& MemberRowModel::rows() const {
    // Built on first use and kept until the next forget, so the reference returned is good only
    // until the model changes.
    if (!all_) {
        std::vector<MemberItem> made;
        made.reserve(rows_.size());
        for (const Row& r : rows_) made.push_back(make(r));
        all_ = std::move(made);
    }
    return *all_;
}

void MemberRowModel::forget() const {
    last_.reset();
    all_.reset();
}

void MemberRowModel::clear() {
    if (!rows_.empty()) {
        beginRemoveRows({}, 0, static_cast<int>(rows_.size()) - 1);
        // The rows go before the list is released below, because they point into it.
        rows_.clear();
        forget();
        endRemoveRows();
    }
    list_.reset();
    pictures_.reset();
    forget();
}

void MemberRowModel::insert_row(std::size_t i, Place place) {
    const int at = static_cast<int>(i);
    beginInsertRows({}, at, at);
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), place);
    // The cached index may now mean another row. The full list is patched instead of dropped,
    // which costs one build rather than one per member.
    last_.reset();
    if (all_) all_->insert(all_->begin() + static_cast<std::ptrdiff_t>(i), make(place));
    endInsertRows();
}

void MemberRowModel::remove_row(std::size_t i) {
    const int at = static_cast<int>(i);
    beginRemoveRows({}, at, at);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
    last_.reset();
    if (all_) all_->erase(all_->begin() + static_cast<std::ptrdiff_t>(i));
    endRemoveRows();
}

void MemberRowModel::set_pictures(Pictures pictures) {
    // Compares the pointers, not the maps: the same map edited in place and passed again is taken
    // as unchanged.
    if (pictures == pictures_) return;
    const Pictures before = std::exchange(pictures_, std::move(pictures));
    forget();
    // Only rows whose picture's address changed are told, in runs.
    const QList<int> roles{avatar_role()};
    const auto changed = [&](std::size_t i) {
        const std::string& key = rows_[i].member->avatar_image_url;
        return !key.empty() && picture_in(before.get(), key) != picture_in(pictures_.get(), key);
    };
    // Neighbouring changes share one signal: for rows 1, 2 and 5 the views get 1..2 and 5..5.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (!changed(i)) continue;
        std::size_t end = i + 1;
        while (end < rows_.size() && changed(end)) ++end;
        emit dataChanged(index(static_cast<int>(i)), index(static_cast<int>(end) - 1), roles);
        // Row `end` is already known to be unchanged or past the last, so the loop's own increment
        // may skip it.
        i = end;
    }
}

void MemberRowModel::show(List list, std::vector<Place> places, Pictures pictures) {
    std::vector<Row> next = std::move(places);
    // The rows shown point into the list before until each is replaced: it stays alive meanwhile.
    const List before = std::exchange(list_, std::move(list));
    // Runs while the old rows are still in place, so its row numbers are those the views know.
    set_pictures(std::move(pictures));
    // Needed even after set_pictures, which returns early for the same map and whose signals may
    // have made a view fill the cache again.
    forget();
    if (rows_.empty()) {
        // The first list, or one after an empty one: every row is new, and none is made.
        if (next.empty()) return;
        beginInsertRows({}, 0, static_cast<int>(next.size()) - 1);
        rows_ = std::move(next);
        endInsertRows();
        return;
    }
    if (next.empty()) {
        beginRemoveRows({}, 0, static_cast<int>(rows_.size()) - 1);
        rows_.clear();
        endRemoveRows();
        return;
    }
    // Same length: when every row that differs keeps its member, only those rows change; the
    // others are moved onto the new list as they are.
    const auto changed = changed_in_place(rows_, next, &MemberRowModel::same, [](const Row& a, const Row& b) {
        return a.member->user_id == b.member->user_id;
    });
    if (changed) {
        // `changed` is in ascending order, so one cursor walks it beside the rows.
        std::size_t c = 0;
        for (std::size_t i = 0; i < next.size(); ++i) {
            if (c < changed->size() && (*changed)[c] == i) {
                replace(i, next[i]);
                ++c;
            } else {
                // Nothing to tell the views, but the pointer must move to the new list: the old
                // one may be freed when this method returns.
                rows_[i] = next[i];
            }
        }
        return;
    }
    apply_by_keys(std::move(next));
}

bool MemberRowModel::same(const Row& a, const Row& b) {
    return a.online == b.online && same_row_fields(*a.member, *b.member);
}

void MemberRowModel::replace(std::size_t i, const Row& row) {
    if (same(rows_[i], row)) {
        rows_[i] = row;  // the same row, now in the new list
        return;
    }
    // Built before the assignment, while the old member can still be reached through the row.
    const MemberItem was = make(rows_[i]);
    rows_[i] = row;
    forget();
    const MemberItem now = make(row);
    QList<int> roles;
    for (int field = 0; field < Traits::field_count; ++field) {
        if (Traits::value(was, field) != Traits::value(now, field)) roles.push_back(Qt::UserRole + field);
    }
    // Qt reads an empty role list as "every role may have changed", so sending it would refresh
    // the whole row.
    if (roles.empty()) return;  // a field the row does not show
    const auto at = index(static_cast<int>(i));
    emit dataChanged(at, at, roles);
}

void MemberRowModel::apply_by_keys(std::vector<Row> next) {
    const auto pos = [](std::size_t i) { return static_cast<std::ptrdiff_t>(i); };
    walk_by_keys<std::unordered_set<Key, KeyHash>>(
        keys_of(rows_), keys_of(next),
        [&](std::size_t first, std::size_t last) {
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
            rows_.erase(rows_.begin() + pos(first), rows_.begin() + pos(last) + 1);
            // Dropped after the rows change and before the end call, since views may read rows as
            // soon as they are told.
            forget();
            endRemoveRows();
        },
        [&](std::size_t from, std::size_t to) {
            beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(to));
            // `to` is above `from`, so the row comes up and those between slide down by one: from
            // 3 to 1 turns A B C D into A D B C.
            std::rotate(rows_.begin() + pos(to), rows_.begin() + pos(from), rows_.begin() + pos(from) + 1);
            forget();
            endMoveRows();
        },
        [&](std::size_t first, std::size_t end) {
            beginInsertRows({}, static_cast<int>(first), static_cast<int>(end) - 1);
            // The rows above `first` already match `next`, so one index serves both vectors.
            // Copying suffices, as a row is only a pointer and a flag.
            rows_.insert(rows_.begin() + pos(first), next.begin() + pos(first), next.begin() + pos(end));
            forget();
            endInsertRows();
        },
        [&](std::size_t i) { replace(i, next[i]); });
}

}  // namespace quorvane::ui
