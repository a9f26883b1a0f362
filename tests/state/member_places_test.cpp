// The member list's table of places: every look-up answers what a walk down the list would
// (the first row of the id, or none; the first that a condition takes), for lists with repeated and empty ids and lists far larger
// than the table's first size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "state/member_places.hpp"

namespace q = quorvane;

namespace {

std::vector<q::api::Member> list_of(const std::vector<std::string>& ids) {
    std::vector<q::api::Member> rows;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        q::api::Member m;
        m.user_id = ids[i];
        // Every third row has a name: the look-up with a condition has rows to pass over.
        if (i % 3 == 2) m.display_name = "Name " + std::to_string(i);
        rows.push_back(std::move(m));
    }
    return rows;
}

std::vector<std::string> numbered(int count, const char* format) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, format, i);
        ids.emplace_back(id);
    }
    return ids;
}

//! The rows of each id, in the list's order, gathered in one walk down the list.
std::map<std::string, std::vector<std::size_t>> rows_by_id(const std::vector<q::api::Member>& rows) {
    std::map<std::string, std::vector<std::size_t>> by_id;
    for (std::size_t i = 0; i < rows.size(); ++i) by_id[rows[i].user_id].push_back(i);
    return by_id;
}

//! The first of the id's rows that `pred` takes.
template <class Pred>
std::size_t first_of(const std::map<std::string, std::vector<std::size_t>>& by_id,
                     const std::vector<q::api::Member>& rows, const std::string& id, Pred pred) {
    const auto at = by_id.find(id);
    if (at == by_id.end()) return q::no_member_place;
    for (const std::size_t i : at->second)
        if (pred(rows[i])) return i;
    return q::no_member_place;
}

}  // namespace

TEST(MemberPlaces, EveryLookUpAnswersAsAWalkDownTheList) {
    struct Case {
        const char* what;
        std::vector<std::string> ids;
    };
    std::vector<std::string> repeated = numbered(3'000, "m-%d");
    for (int i = 0; i < 3'000; i += 7) repeated.push_back("m-" + std::to_string(i));
    std::vector<std::string> all_empty(500, "");
    const std::vector<Case> cases = {
        {"no rows", {}},
        {"one row", {"a"}},
        {"an id three times", {"a", "b", "a", "c", "a"}},
        {"empty ids among others", {"", "x", "", "y"}},
        {"every id the same", std::vector<std::string>(400, "same")},
        {"every id empty", all_empty},
        {"more rows than the first size", numbered(static_cast<int>(q::member_places_min_slots) * 3, "u%d")},
        {"a large server", numbered(20'000, "user-%08d")},
        {"a large server with repeats", repeated},
    };
    const std::vector<std::string> absent = {"absent", "", "user-99999999", "user-", "m-3000", "aa", "samex"};
    const auto any = [](const q::api::Member&) { return true; };
    const auto named = [](const q::api::Member& m) { return !m.display_name.empty(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rows = list_of(c.ids);
        const q::MemberPlaces places = q::index_member_places(rows);
        const auto by_id = rows_by_id(rows);
        std::vector<std::uint32_t> repeats;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (by_id.at(rows[i].user_id).front() != i) repeats.push_back(static_cast<std::uint32_t>(i));
        EXPECT_EQ(places.repeats, repeats);
        std::vector<std::string> asked = c.ids;
        asked.insert(asked.end(), absent.begin(), absent.end());
        std::size_t wrong = 0;
        for (const auto& id : asked) {
            wrong += q::find_member_place(places, rows, id) != first_of(by_id, rows, id, any) ? 1 : 0;
            wrong += q::find_member_place_if(places, rows, id, named) != first_of(by_id, rows, id, named) ? 1 : 0;
        }
        EXPECT_EQ(wrong, 0u);
    }
}
