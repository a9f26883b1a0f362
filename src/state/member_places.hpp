#pragma once
// Where each user id stands in a member list, for the look-ups that follow one member (a presence
// notice, a looked-up time, a message's author): an open-addressed table of places into the list,
// made with one allocation per list. It holds no ids of its own: a look-up compares the list's.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "records/member.hpp"

namespace quorvane {

struct MemberPlaces {
    struct Slot {
        std::uint32_t place = 0;  // the row's place + 1; 0 while the slot is free
        std::uint32_t tag = 0;    // the upper half of the id's hash: most other ids are passed unread
    };
    //! A power of two long and at most two thirds full, or empty for an empty list.
    std::vector<Slot> table;
    //! The rows whose id a row before them has, in the list's order. A look-up names an id's
    //! first row, as a map that keeps the first of equal keys would.
    std::vector<std::uint32_t> repeats;
};

//! The fewest slots the table of a list that is not empty has.
inline constexpr std::size_t member_places_min_slots = 16;
inline constexpr std::size_t no_member_place = static_cast<std::size_t>(-1);

std::size_t member_id_hash(std::string_view user_id);
//! An empty table with room for `rows` places.
MemberPlaces member_places_for(std::size_t rows);
//! Adds row `place` of `rows` (the list the table is of), whose id hashes to `hash`; rows are
//! added in the list's order.
void add_member_place(MemberPlaces& places, const std::vector<api::Member>& rows, std::uint32_t place, std::size_t hash);
//! The table of every row of `rows`.
MemberPlaces index_member_places(const std::vector<api::Member>& rows);

//! The first row of `rows` with `user_id` (`rows` being the list `places` is of), or
//! `no_member_place`.
std::size_t find_member_place(const MemberPlaces& places, const std::vector<api::Member>& rows, std::string_view user_id,
                              std::size_t hash);
inline std::size_t find_member_place(const MemberPlaces& places, const std::vector<api::Member>& rows,
                                     std::string_view user_id) {
    return find_member_place(places, rows, user_id, member_id_hash(user_id));
}

//! The first row of `rows` with `user_id` that `pred` takes, in the list's order.
template <class Pred>
std::size_t find_member_place_if(const MemberPlaces& places, const std::vector<api::Member>& rows,
                                 std::string_view user_id, Pred&& pred) {
    const std::size_t first = find_member_place(places, rows, user_id);
    if (first == no_member_place || pred(rows[first])) return first;
    for (const std::uint32_t r : places.repeats)
        if (rows[r].user_id == user_id && pred(rows[r])) return r;
    return no_member_place;
}

}  // namespace quorvane
