#include "state/member_places.hpp"

#include <algorithm>
#include <bit>
#include <functional>

namespace quorvane {

namespace {

std::uint32_t tag_of(std::size_t hash) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32); }

}  // namespace

std::size_t member_id_hash(std::string_view user_id) { return std::hash<std::string_view>{}(user_id); }

MemberPlaces member_places_for(std::size_t rows) {
    MemberPlaces places;
    if (rows == 0) return places;
    // At most two thirds full: a look-up of an id that is not there passes a few slots only.
    places.table.resize(std::max(member_places_min_slots, std::bit_ceil(rows + rows / 2 + 1)));
    return places;
}

void add_member_place(MemberPlaces& places, const std::vector<api::Member>& rows, std::uint32_t place, std::size_t hash) {
    const std::size_t mask = places.table.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    const std::string_view id = rows[place].user_id;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        MemberPlaces::Slot& slot = places.table[at];
        if (slot.place == 0) {
            slot = {place + 1, tag};
            return;
        }
        // An id met before keeps its first row; the others are only listed, so that many equal
        // ids never make one long run of slots.
        if (slot.tag == tag && rows[slot.place - 1].user_id == id) {
            places.repeats.push_back(place);
            return;
        }
    }
}

MemberPlaces index_member_places(const std::vector<api::Member>& rows) {
    MemberPlaces places = member_places_for(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        add_member_place(places, rows, static_cast<std::uint32_t>(i), member_id_hash(rows[i].user_id));
    return places;
}

std::size_t find_member_place(const MemberPlaces& places, const std::vector<api::Member>& rows, std::string_view user_id,
                              std::size_t hash) {
    if (places.table.empty()) return no_member_place;
    const std::size_t mask = places.table.size() - 1;
    const std::uint32_t tag = tag_of(hash);
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        const MemberPlaces::Slot& slot = places.table[at];
        if (slot.place == 0) return no_member_place;
        if (slot.tag == tag && rows[slot.place - 1].user_id == user_id) return slot.place - 1;
    }
}

}  // namespace quorvane
