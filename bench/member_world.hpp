/*
 * Writes straight into the backend's stores, with no request made. The id helpers serve the
 * seeding and any benchmark that must name the same server or member. Seeding appends rows, so it
 * belongs on fresh data, once: a second call would add a second server row with the same id.
 */
#pragma once
// The loopback backend's world of the member benchmarks: Ann, owner of one server of a given
// number of other members, each with a presence record (every third online a minute ago, the
// others offline since a day).
#include <cstdio>
#include <string>

#include "loopback_backend.hpp"
#include "util/time_text.hpp"

namespace quorvane::bench {

inline const std::string big_server = "srv-big";

// Zero-padding to eight digits keeps text order equal to numeric order up to 99,999,999: 42 gives
// user-00000042. Any int fits the buffer.
inline std::string member_id(int i) {
    char id[32];
    std::snprintf(id, sizeof id, "user-%08d", i);
    return id;
}

inline void seed_member_world(fixtures::BackendData& d, int members) {
    namespace fx = fixtures;
    auto& w = d.world;
    w.add_user("u-ann", "ann", "", {{"email", "ann@example.org"}, {"email_verified", true}});
    w.passwords["u-ann"] = "pw-ann";
    auto& store = w.server_store;
    store.servers.push_back({{"id", big_server}, {"name", "Big"}, {"owner_id", "u-ann"}, {"invite_code", "inv-big"},
                             {"created_at", 1700000000000}});
    store.roles.push_back({{"id", "role-big"}, {"server_id", big_server}, {"name", "everyone"}, {"color", ""},
                           {"position", 0}, {"permissions", 16}});
    store.channels.push_back({{"id", "ch-big"}, {"server_id", big_server}, {"name", "general"}, {"channel_type", "text"},
                              {"position", 0}});
    // Ann's own row comes first, so the server ends with members + 1 rows; with a count of 0 she
    // is alone. She gets no presence entry here.
    store.members.push_back({{"server_id", big_server}, {"user_id", "u-ann"}, {"role_ids", fx::Json::array()},
                             {"username", "ann"}, {"display_name", "ann"}});
    // Read once, so everyone online shares one last_seen_at and everyone offline another.
    const double now = static_cast<double>(util::now_millis());
    for (int i = 0; i < members; ++i) {
        const std::string id = member_id(i);
        w.add_user(id, "member" + std::to_string(i), {}, {{"display_name", "Member " + std::to_string(i)}});
        store.members.push_back({{"server_id", big_server}, {"user_id", id}, {"role_ids", fx::Json::array()},
                                 {"username", "member" + std::to_string(i)},
                                 {"display_name", "Member " + std::to_string(i)}});
        // Indexes 0, 3, 6 and 9 are online, so 10 members give 4 online and 6 offline.
        const bool away = i % 3 != 0;
        d.presence[id] = {{"user_id", id}, {"status", away ? "offline" : "online"},
                          {"last_seen_at", away ? now - 86'400'000 : now - 60'000}};
    }
}

}  // namespace quorvane::bench
