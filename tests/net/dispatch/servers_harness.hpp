/*
 * Gives the servers tests a loopback backend filled with a small fixed world, and helpers to
 * change it and to look at what was sent. The constructor adds the routes, seeds the store and
 * signs in bob and alice, so a test body can start with requests at once. Tests reach the store
 * through with_state, which goes through the backend's with_data, and can put the seeded lists
 * back at any point. Requests are checked afterwards from the backend's log.
 */
#pragma once
// A loopback backend with two servers, and calls to the servers dispatcher through the router.
#include <string>
#include <string_view>
#include <vector>

#include "net/dispatch/harness.hpp"
#include "routes_servers.hpp"

namespace quorvane::testing {

//! The `key` text of each object of a reply's array; none when the reply is no array.
inline std::vector<std::string> ids_of(const client::Outcome& outcome, std::string_view key) {
    std::vector<std::string> out;
    // A failed outcome gives the same empty list as an empty array, so a test that must tell them
    // apart checks the outcome first. Every item needs a text under `key`.
    if (!outcome || !outcome->value.as_array()) return out;
    for (const auto& item : *outcome->value.as_array()) out.push_back(*item.find(key)->as_string());
    return out;
}

class ServersHarness : public DispatcherHarness {
protected:
    using Json = fixtures::Json;

    ServersHarness() {
        fixtures::add_servers_routes(backend);
        seed();
        sign_in_as("u-bob", bob_token);
        sign_in_as("u-alice", alice_token);
    }

    // Alpha (owned by bob; alice holds Helper) comes before Beta (owned by alice) in GET /servers.
    void seed() {
        with_state([](fixtures::ServersState& s) { seed(s); });
    }
    // Replaces the five lists as a whole, so entries a test added are gone afterwards. Users and
    // kept details are left alone. Being static and given the store, it can run inside a with_data
    // call.
    static void seed(fixtures::ServersState& s) {
        s.servers = Json::array({
            {{"id", "srv-a"}, {"name", "Alpha"}, {"owner_id", "u-bob"}, {"invite_code", "inv-a"},
             {"custom_slug", "Alpha-Team"}, {"icon_storage_key", "icon-a"}, {"created_at", 1690000000000}},
            {{"id", "srv-b"}, {"name", "Beta"}, {"owner_id", "u-alice"}, {"invite_code", "inv-b"},
             {"custom_slug", " beta "}},
        });
        // Stored out of position order (0, 2, 1), so a list sorted by position differs from the
        // stored one.
        s.roles = Json::array({
            {{"id", "r-every"}, {"server_id", "srv-a"}, {"name", "everyone"}, {"position", 0}, {"permissions", 16}},
            {{"id", "r-mod"}, {"server_id", "srv-a"}, {"name", "Mod"}, {"color", "#fff"}, {"position", 2},
             {"permissions", 6}},
            {{"id", "r-helper"}, {"server_id", "srv-a"}, {"name", "Helper"}, {"position", 1}, {"permissions", 8}},
        });
        // The bot and carol share joined_at 50, carol has a username but no display name, and only
        // alice's Alpha entry carries roles.
        s.members = Json::array({
            {{"server_id", "srv-a"}, {"user_id", "u-bob"}, {"display_name", "Bob"}, {"joined_at", 100}},
            {{"server_id", "srv-a"}, {"user_id", "u-alice"}, {"display_name", "Alice"}, {"role_ids", {"r-helper"}},
             {"joined_at", 200}},
            {{"server_id", "srv-a"}, {"user_id", "u-bot"}, {"display_name", "Botty"}, {"is_bot", true},
             {"joined_at", 50}},
            {{"server_id", "srv-a"}, {"user_id", "u-carol"}, {"username", "carol"}, {"joined_at", 50}},
            {{"server_id", "srv-b"}, {"user_id", "u-alice"}, {"display_name", "Alice"}},
        });
        // The entries are uneven: two channels share position 1, one has its position as the text
        // "2" and an empty type, and some have no type.
        s.channels = Json::array({
            {{"id", "c-sys"}, {"server_id", "srv-a"}, {"name", "rules"}, {"position", 5}, {"is_system", true}},
            {{"id", "c-general"}, {"server_id", "srv-a"}, {"name", "general"}, {"channel_type", "text"},
             {"position", 1}},
            {{"id", "c-voice2"}, {"server_id", "srv-a"}, {"name", "lounge"}, {"channel_type", "voice"},
             {"position", 1}},
            {{"id", "c-dev"}, {"server_id", "srv-a"}, {"name", "dev"}, {"position", 3}},
            {{"id", "c-ann"}, {"server_id", "srv-a"}, {"name", "news"}, {"position", 9}, {"is_announcement", true}},
            {{"id", "c-random"}, {"server_id", "srv-a"}, {"name", "random"}, {"channel_type", ""}, {"position", "2"}},
            {{"id", "c-voice1"}, {"server_id", "srv-a"}, {"name", "stage"}, {"channel_type", "voice"},
             {"position", 0}},
            {{"id", "c-b1"}, {"server_id", "srv-b"}, {"name", "hello"}, {"channel_type", "text"}, {"position", 0}},
        });
        s.categories = Json::array({
            {{"id", "cat-2"}, {"server_id", "srv-a"}, {"name", "Voice"}, {"position", 4}},
            {{"id", "cat-1"}, {"server_id", "srv-a"}, {"name", "Text"}, {"position", 0}},
        });
    }

    //! The JSON body of the last request to `target` with `method`; null when there was none.
    Json body_of(std::string_view method, std::string_view target) const {
        Json found;
        // Later matches overwrite earlier ones, so a last request without a body gives null even
        // if an earlier one had a body. The target must match exactly.
        for (const auto& r : backend.requests())
            if (r.method == method && r.target == target) found = r.body.empty() ? Json() : Json::parse(r.body);
        return found;
    }

    template <class F>
    void with_state(F&& f) {
        // Going through with_data counts as a change even when `f` only reads, so the details the
        // backend keeps go stale.
        backend.with_data([&](fixtures::BackendData& data) { f(data.world.server_store); });
    }

    static client::Outcome ok(api::BackendValue v = {}) { return value(std::move(v)); }
    static client::Outcome refused(std::string text) { return message(std::move(text)); }

    // Set before the constructor's body runs, which already passes them to sign_in_as.
    std::string alice_token = "alice-token", bob_token = "bob-token";
};

}  // namespace quorvane::testing
