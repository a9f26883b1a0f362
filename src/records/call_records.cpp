/*
 * Converts REST ICE replies into backend rows and collects the other users of a voice channel.
 */
#include "records/call_records.hpp"

#include "records/value/json_readers.hpp"

namespace quorvane::api {

BackendValue reshape_ice_candidate(const RestValue& item) {
    return BackendObject{
        {"id", value_get_string(item, "id")},
        {"candidate", value_get_string(item, "candidate")},
    };
}

BackendArray reshape_ice_candidate_list(const RestValue& reply) {
    std::span<const RestValue> items;
    // An object whose "candidates" is not an array, or a reply that is neither object nor array,
    // leaves the span empty and gives no rows.
    if (const auto* c = rest_member(reply, "candidates"); c && c->is_array())
        items = json_first_array(*c, {});
    else if (reply.is_array())
        items = json_first_array(reply, {});
    BackendArray rows;
    rows.reserve(items.size());
    for (const auto& item : items) rows.push_back(reshape_ice_candidate(item));
    return rows;
}

// Only inserts: `peers` is not cleared first, so several lists can be gathered into one set.
void voice_peer_ids(std::span<const BackendValue> participants, std::string_view own_user_id,
                    std::set<std::string>& peers) {
    for (const auto& p : participants) {
        const auto* id = p.find("userId");
        const auto* text = id ? id->as_string() : nullptr;
        if (!text || *text == own_user_id) continue;
        peers.insert(*text);
    }
}

}  // namespace quorvane::api
