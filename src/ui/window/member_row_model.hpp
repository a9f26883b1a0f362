#pragma once
// The member column's rows, made when a view asks for them. A row is a member of the list the
// state shares and whether it shows online, so a server of 20,000 members costs a few bytes a row
// until a row comes into view. A new list is applied as a diff against the rows shown, by user id,
// as the other list models do: one member's change touches that member's row alone.
#include <QAbstractListModel>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/window/main_window_rows.hpp"

namespace quorvane::api {
struct Member;
}  // namespace quorvane::api

namespace quorvane::ui {

//! The addresses of the members' pictures by avatar key; a key not in it shows no picture.
using MemberPictures = std::unordered_map<std::string, QString>;

class MemberRowModel : public QAbstractListModel {
public:
    using List = std::shared_ptr<const std::vector<api::Member>>;
    using Pictures = std::shared_ptr<const MemberPictures>;
    //! A row: a member of the list shown, online or not.
    struct Place {
        const api::Member* member = nullptr;
        bool online = false;
    };

    MemberRowModel();
    ~MemberRowModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    //! Shows `places`, each a member of `list`, with `pictures`, notifying only what changed. The
    //! places become the rows as they are.
    void show(List list, std::vector<Place> places, Pictures pictures);
    //! Puts `place`, a member of the list shown, in at row `i` (at most `rowCount()`).
    void insert_row(std::size_t i, Place place);
    //! Takes row `i` out.
    void remove_row(std::size_t i);
    //! No rows, no list.
    void clear();

    //! The list the rows stand in (null before the first).
    const List& list() const { return list_; }
    //! Row `i` made.
    MemberItem row(std::size_t i) const;
    //! Where the member of row `i` stands in the list shown.
    std::size_t member_at(std::size_t i) const;
    //! The user id of row `i`.
    const std::string& user_id_at(std::size_t i) const;
    //! Every row made, top to bottom, for a reader that wants them all (made at the first call).
    const std::vector<MemberItem>& rows() const;

private:
    using Row = Place;
    static bool same(const Row& a, const Row& b);
    MemberItem make(const Row& row) const;
    void set_pictures(Pictures pictures);
    void replace(std::size_t i, const Row& row);
    void apply_by_keys(std::vector<Row> next);
    void forget() const;

    List list_;
    Pictures pictures_;
    std::vector<Row> rows_;
    // The row a view asked about last (it asks for each role in turn) and every row once read whole.
    mutable std::optional<std::pair<std::size_t, MemberItem>> last_;
    mutable std::optional<std::vector<MemberItem>> all_;
};

//! The user ids of rows `first` to `last` of `groups` one after the other, clamped to them: the
//! rows the member column shows, as the state is told of them.
std::vector<std::string> user_ids_of_rows(std::initializer_list<const MemberRowModel*> groups, int first, int last);

}  // namespace quorvane::ui
