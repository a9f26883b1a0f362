#pragma once
// A loopback backend with two servers, and calls to the servers dispatcher through the router.
#include <atomic>
#include <string>
#include <vector>

#include "net/backend_harness.hpp"
#include "net/client/client.hpp"
#include "routes_servers.hpp"

namespace quorvane::testing {

class ServersHarness : public BackendHarness {
protected:
    using Json = fixtures::Json;

    ServersHarness() {
        // The own-id cache lives for the process: every test signs in with tokens of its own.
        static std::atomic<int> counter{0};
        const std::string n = std::to_string(counter++);
        alice_token = "alice-" + n;
        bob_token = "bob-" + n;
        state->user_by_token[alice_token] = "u-alice";
        state->user_by_token[bob_token] = "u-bob";
        fixtures::add_servers_routes(backend, state);
        backend.route("GET", "/users/me", [s = state](const fixtures::Request& req, fixtures::BackendData&) {
            std::lock_guard lock(s->lock);
            auto it = req.headers.find("authorization");
            const std::string token = it == req.headers.end() ? "" : it->second.substr(7);
            auto user = s->user_by_token.find(token);
            if (user == s->user_by_token.end()) return fixtures::Reply::json({{"error", "Unauthorized"}}, 401);
            return fixtures::Reply::json({{"user", {{"id", user->second}, {"username", user->second}}}});
        });
        seed();
        client::set_session_token(*api, alice_token);
    }

    // Alpha (owned by bob; alice holds Helper) comes before Beta (owned by alice) in GET /servers.
    void seed() {
        auto& s = *state;
        s.servers = Json::array({
            {{"id", "srv-a"}, {"name", "Alpha"}, {"owner_id", "u-bob"}, {"invite_code", "inv-a"},
             {"custom_slug", "Alpha-Team"}, {"icon_storage_key", "icon-a"}, {"created_at", 1690000000000}},
            {{"id", "srv-b"}, {"name", "Beta"}, {"owner_id", "u-alice"}, {"invite_code", "inv-b"},
             {"custom_slug", " beta "}},
        });
        s.roles = Json::array({
            {{"id", "r-every"}, {"server_id", "srv-a"}, {"name", "everyone"}, {"position", 0}, {"permissions", 16}},
            {{"id", "r-mod"}, {"server_id", "srv-a"}, {"name", "Mod"}, {"color", "#fff"}, {"position", 2},
             {"permissions", 6}},
            {{"id", "r-helper"}, {"server_id", "srv-a"}, {"name", "Helper"}, {"position", 1}, {"permissions", 8}},
        });
        s.members = Json::array({
            {{"server_id", "srv-a"}, {"user_id", "u-bob"}, {"display_name", "Bob"}, {"joined_at", 100}},
            {{"server_id", "srv-a"}, {"user_id", "u-alice"}, {"display_name", "Alice"}, {"role_ids", {"r-helper"}},
             {"joined_at", 200}},
            {{"server_id", "srv-a"}, {"user_id", "u-bot"}, {"display_name", "Botty"}, {"is_bot", true},
             {"joined_at", 50}},
            {{"server_id", "srv-a"}, {"user_id", "u-carol"}, {"username", "carol"}, {"joined_at", 50}},
            {{"server_id", "srv-b"}, {"user_id", "u-alice"}, {"display_name", "Alice"}},
        });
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

    client::Outcome call(std::string name, api::BackendObject args = {}) {
        return run(client::call_backend(client::BackendCall{std::move(name), std::move(args), api}));
    }

    //! "METHOD target" of every request since the last clear.
    std::vector<std::string> sent() const {
        std::vector<std::string> out;
        for (const auto& r : backend.requests()) out.push_back(r.method + " " + r.target);
        return out;
    }

    //! The JSON body of the last request to `target` with `method`; null when there was none.
    Json body_of(std::string_view method, std::string_view target) const {
        Json found;
        for (const auto& r : backend.requests())
            if (r.method == method && r.target == target) found = r.body.empty() ? Json() : Json::parse(r.body);
        return found;
    }

    template <class F>
    void with_state(F&& f) {
        std::lock_guard lock(state->lock);
        f(*state);
    }

    //! Filled in place (g++ 12 rule 3, docs/toolchain.md).
    static api::BackendReply ok(api::BackendValue v = {}) {
        api::BackendReply reply;
        reply.value = std::move(v);
        return reply;
    }
    static api::BackendReply refused(std::string text) { return api::BackendReply::error_message(std::move(text)); }

    std::shared_ptr<fixtures::ServersState> state = std::make_shared<fixtures::ServersState>();
    std::string alice_token, bob_token;
};

}  // namespace quorvane::testing
