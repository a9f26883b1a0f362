// Group keys between accounts and devices end to end: headless clients on the real loop against
// one loopback backend that announces its writes, as the real one does. Whoever joins a server
// or a group after its key was made, and a second device of an account, reads what was sent
// before; and a key that cannot be had never lets a message out in clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "crypto/group_key.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/history.hpp"
#include "crypto/stores/identity_file.hpp"
#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_servers.hpp"
#include "routes_social.hpp"
#include "state/status_lines.hpp"
#include "util/env_guard.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

const std::string server_id = "srv-g";
const std::string general = "c-1";
const std::string random_channel = "c-2";

// Alice owns the server "Guild" with two text channels and is its only member; Bob is her
// friend; Carol knows nobody yet.
LoopHarness::Options world() {
    LoopHarness::Options o;
    o.announce_writes = true;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_misc_routes(b);
        fx::add_conv_routes(b);
        fx::add_servers_routes(b);
        auto social = std::make_shared<fx::SocialState>();
        fx::add_social_routes(b, social);
        b.with_data([&](fx::BackendData& d) {
            for (const std::string name : {"alice", "bob", "carol"}) {
                d.world.add_user("u-" + name, name, "", {{"email", name + "@example.org"}, {"email_verified", true}});
                d.world.passwords["u-" + name] = "pw-" + name;
            }
            social->befriend("u-alice", "u-bob");
            social->befriend("u-alice", "u-carol");
            auto& s = d.world.server_store;
            s.servers.push_back({{"id", server_id}, {"name", "Guild"}, {"owner_id", "u-alice"}, {"invite_code", "inv-g"}});
            s.members.push_back({{"server_id", server_id}, {"user_id", "u-alice"}});
            s.roles.push_back({{"id", "r-every"}, {"server_id", server_id}, {"name", "everyone"}, {"position", 0},
                               {"permissions", 16}});
            s.channels.push_back({{"id", general}, {"server_id", server_id}, {"name", "general"},
                                  {"channel_type", "text"}, {"position", 0}});
            s.channels.push_back({{"id", random_channel}, {"server_id", server_id}, {"name", "random"},
                                  {"channel_type", "text"}, {"position", 1}});
        });
    };
    return o;
}

LoopHarness::Options client_of(LoopHarness& first) {
    LoopHarness::Options o;
    o.api_url = first.backend().base_url();
    return o;
}

std::string published_key(LoopHarness& backend_side, const std::string& user_id) {
    std::string key;
    backend_side.backend().with_data([&](fx::BackendData& d) { key = d.world.users[user_id].value("public_key", ""); });
    return key;
}

bool signed_in(LoopHarness& h, const std::string& name) {
    if (!h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; })) return false;
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{name}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-" + name}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    return h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); });
}

//! Signs in and waits until the backend publishes this device's public key.
bool signed_in_with_key(LoopHarness& h, LoopHarness& backend_side, const std::string& name) {
    if (!signed_in(h, name)) return false;
    std::string own;
    if (!h.wait_for([&](const q::AppState& s) {
            own = s.crypto.own_public_key.value_or("");
            return !own.empty();
        }))
        return false;
    return h.wait_for([&](const q::AppState&) { return published_key(backend_side, "u-" + name) == own; });
}

void post(LoopHarness& h, q::ServersMsg m) { h.post(q::StateMsg{std::move(m)}); }
void post(LoopHarness& h, q::ConversationsMsg m) { h.post(q::StateMsg{std::move(m)}); }
void post(LoopHarness& h, q::MessagesMsg m) { h.post(q::StateMsg{std::move(m)}); }

bool holds_key(const q::AppState& s, const std::string& conversation_id) {
    return s.crypto.group_keys && s.crypto.group_keys->get(conversation_id).has_value();
}

//! Opens a channel of the server, selecting the server first.
bool opens_channel(LoopHarness& h, const std::string& channel) {
    if (!h.wait_for([](const q::AppState& s) {
            return std::ranges::any_of(s.servers.servers, [](const q::api::Server& v) { return v.server_id == server_id; });
        }))
        return false;
    post(h, msg::SelectServer{server_id});
    if (!h.wait_for([](const q::AppState& s) { return s.servers.channels.size() == 2; })) return false;
    post(h, msg::SelectChannel{channel});
    return h.wait_for([&](const q::AppState& s) { return s.conversations.selected_conversation_id == channel; });
}

auto shows(const std::string& body) {
    return [body](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.messages, [&](const q::api::Message& m) { return m.body == body; });
    };
}

auto says(std::string_view line) {
    return [line = std::string(line)](const q::AppState& s) { return q::status::chat_text(s) == line; };
}

std::vector<fx::Json> stored(LoopHarness& backend_side, const std::string& conversation_id) {
    std::vector<fx::Json> out;
    backend_side.backend().with_data([&](fx::BackendData& d) {
        for (const auto& m : d.world.messages[conversation_id]) out.push_back(m.record);
    });
    return out;
}

//! Types and sends `text`, then waits until the backend holds it, sealed.
bool sends_sealed(LoopHarness& h, LoopHarness& backend_side, const std::string& conversation_id, const std::string& text) {
    const auto before = stored(backend_side, conversation_id).size();
    post(h, msg::MainViewInput2Changed{text});
    post(h, msg::SubmitComposer{});
    if (!h.wait_for([&](const q::AppState&) { return stored(backend_side, conversation_id).size() == before + 1; }))
        return false;
    const auto record = stored(backend_side, conversation_id).back();
    return record.value("encrypted", false) && record.value("body", "").find(text) == std::string::npos;
}

const std::string waiting = "Waiting for this chat's key \u2014 a member who has it shares it when they are online";

// Friends online start live links; these find no relay here, so nothing leaves the machine.
class GroupKeyRoad : public ::testing::Test {
    EnvGuard no_relay{"TESSALOY_RELAY", "ws://127.0.0.1:1"};
};

TEST_F(GroupKeyRoad, AMemberWhoJoinsTheServerLaterReadsWhatWasSentBefore) {
    LoopHarness alice(world());
    LoopHarness carol(client_of(alice));
    ASSERT_TRUE(signed_in_with_key(alice, alice, "alice"));
    ASSERT_TRUE(opens_channel(alice, general));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return holds_key(s, general); }));
    ASSERT_TRUE(sends_sealed(alice, alice, general, "before carol"));
    // Alice moves on: no client that holds #general's key has it open.
    ASSERT_TRUE(opens_channel(alice, random_channel));

    ASSERT_TRUE(signed_in_with_key(carol, alice, "carol"));
    post(carol, msg::OpenAddServer{});
    post(carol, msg::JoinCodeChanged{"inv-g"});
    post(carol, msg::JoinServer{});
    ASSERT_TRUE(carol.wait_for([](const q::AppState& s) { return s.servers.servers.size() == 1; }));
    ASSERT_TRUE(opens_channel(carol, general));
    // No package was ever sealed for her: the conversation says she waits, and the row is sealed.
    ASSERT_TRUE(carol.wait_for(says(waiting)));
    EXPECT_TRUE(carol.wait_for(shows(std::string(q::crypto::unable_to_decrypt))));

    // Alice opens #general again: her client seals the key for the newcomer, and Carol's client,
    // still asking, reads the message sent before she joined.
    ASSERT_TRUE(opens_channel(alice, general));
    ASSERT_TRUE(carol.wait_for(shows("before carol"), std::chrono::seconds(20)));
    EXPECT_FALSE(carol.read([](const q::AppState& s) { return q::status::chat_text(s); }));
    EXPECT_EQ(carol.read([](const q::AppState& s) { return s.crypto.group_keys->get(general); }),
              alice.read([](const q::AppState& s) { return s.crypto.group_keys->get(general); }));

    // And what is sent from now on, both ways.
    ASSERT_TRUE(sends_sealed(carol, alice, general, "hi from carol"));
    EXPECT_TRUE(alice.wait_for(shows("hi from carol")));
    ASSERT_TRUE(sends_sealed(alice, alice, general, "welcome"));
    EXPECT_TRUE(carol.wait_for(shows("welcome")));
}

TEST_F(GroupKeyRoad, AMemberAddedToAGroupLaterReadsItsHistoryWhileTheHolderHasItOpen) {
    LoopHarness alice(world());
    LoopHarness bob(client_of(alice));
    LoopHarness carol(client_of(alice));
    ASSERT_TRUE(signed_in_with_key(alice, alice, "alice"));
    ASSERT_TRUE(signed_in_with_key(bob, alice, "bob"));
    ASSERT_TRUE(signed_in_with_key(carol, alice, "carol"));

    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.friends.friends.size() == 2; }));
    post(alice, msg::GroupNameChanged{"Crew"});
    post(alice, msg::ToggleGroupMember{"u-bob"});
    post(alice, msg::CreateGroup{});
    std::string group;
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) {
        const auto& c = s.conversations;
        if (c.selected_conversation_kind != "group" || !c.selected_conversation_id) return false;
        group = *c.selected_conversation_id;
        return holds_key(s, group);
    }));
    ASSERT_TRUE(sends_sealed(alice, alice, group, "crew history"));

    // The backend adds Carol to the group and tells the clients about the new member.
    alice.backend().with_data([&](fx::BackendData& d) {
        for (auto& c : d.world.conversations)
            if (c.id == group) c.members.push_back("u-carol");
    });
    alice.backend().push_socket_text(R"({"type":"member.join"})");
    ASSERT_TRUE(carol.wait_for([&](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.conversations,
                                   [&](const q::api::Conversation& c) { return c.conversation_id == group; });
    }));
    post(carol, msg::OpenConversation{group});
    ASSERT_TRUE(carol.wait_for(shows("crew history"), std::chrono::seconds(20)));
    EXPECT_FALSE(carol.read([](const q::AppState& s) { return q::status::chat_text(s); }));

    // Bob, a member from the start, reads it too.
    ASSERT_TRUE(bob.wait_for([&](const q::AppState& s) {
        return std::ranges::any_of(s.conversations.conversations,
                                   [&](const q::api::Conversation& c) { return c.conversation_id == group; });
    }));
    post(bob, msg::OpenConversation{group});
    EXPECT_TRUE(bob.wait_for(shows("crew history")));
}

TEST_F(GroupKeyRoad, ASecondDeviceOfTheAccountReadsItsOwnHistory) {
    LoopHarness first(world());
    ASSERT_TRUE(signed_in_with_key(first, first, "alice"));
    const std::string first_key = first.read([](const q::AppState& s) { return *s.crypto.own_public_key; });
    ASSERT_TRUE(opens_channel(first, general));
    ASSERT_TRUE(first.wait_for([](const q::AppState& s) { return holds_key(s, general); }));
    ASSERT_TRUE(sends_sealed(first, first, general, "note to self"));
    ASSERT_TRUE(opens_channel(first, random_channel));

    // Another device: a data folder of its own, so a new identity, published in place of the first.
    LoopHarness second(client_of(first));
    ASSERT_TRUE(signed_in_with_key(second, first, "alice"));
    EXPECT_NE(second.read([](const q::AppState& s) { return *s.crypto.own_public_key; }), first_key);
    ASSERT_TRUE(opens_channel(second, general));
    // The package the account has was sealed for the first device's key: this one waits.
    ASSERT_TRUE(second.wait_for(says(waiting)));

    ASSERT_TRUE(opens_channel(first, general));
    ASSERT_TRUE(second.wait_for(shows("note to self"), std::chrono::seconds(20)));
    EXPECT_FALSE(second.read([](const q::AppState& s) { return q::status::chat_text(s); }));
    // The first device keeps reading its history too.
    EXPECT_TRUE(first.wait_for(shows("note to self")));
}

// Older pages read while the key is still to come stay in the list: when the key comes, their
// messages are read where they stand, and the list keeps every row down to the first message.
TEST_F(GroupKeyRoad, OlderPagesLoadedBeforeTheKeyAreReadWhenItComes) {
    LoopHarness alice(world());
    LoopHarness carol(client_of(alice));
    ASSERT_TRUE(signed_in_with_key(alice, alice, "alice"));
    ASSERT_TRUE(opens_channel(alice, general));
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return holds_key(s, general); }));
    ASSERT_TRUE(sends_sealed(alice, alice, general, "newest"));
    // 250 older messages sealed under the channel's key, each a millisecond after the one before.
    const auto key = *alice.read([](const q::AppState& s) { return s.crypto.group_keys->get(general); });
    constexpr int older = 250;
    alice.backend().with_data([&](fx::BackendData& d) {
        auto& list = d.world.messages[general];
        const fx::Json newest = list.back().record;
        const double at = newest.value("created_at", 0.0);
        std::vector<fx::World::StoredMessage> sealed;
        for (int i = 0; i < older; ++i) {
            fx::World::StoredMessage m{newest, {}};
            m.record["id"] = "sealed-" + std::to_string(i);
            m.record["body"] = *q::crypto::encrypt_group_message(key.key, key.epoch, general, "sealed " + std::to_string(i));
            m.record["created_at"] = at - 1'000 + i;
            sealed.push_back(std::move(m));
        }
        list.insert(list.begin(), sealed.begin(), sealed.end());
    });
    ASSERT_TRUE(opens_channel(alice, random_channel));

    ASSERT_TRUE(signed_in_with_key(carol, alice, "carol"));
    post(carol, msg::OpenAddServer{});
    post(carol, msg::JoinCodeChanged{"inv-g"});
    post(carol, msg::JoinServer{});
    ASSERT_TRUE(carol.wait_for([](const q::AppState& s) { return s.servers.servers.size() == 1; }));
    ASSERT_TRUE(opens_channel(carol, general));
    ASSERT_TRUE(carol.wait_for(says(waiting)));
    const auto count = [](const q::AppState& s) { return s.conversations.messages.size(); };
    ASSERT_TRUE(carol.wait_for([&](const q::AppState& s) { return count(s) == 100; }));
    // Carol scrolls up to the first message while nothing can be read.
    while (!carol.read([](const q::AppState& s) { return q::history_start_shown(s.conversations); })) {
        const auto shown = carol.read(count);
        post(carol, msg::LoadOlderMessages{});
        ASSERT_TRUE(carol.wait_for([&](const q::AppState& s) { return count(s) > shown && !s.conversations.older_loading; }));
    }
    ASSERT_EQ(carol.read(count), older + 1u);

    ASSERT_TRUE(opens_channel(alice, general));
    ASSERT_TRUE(carol.wait_for(shows("newest"), std::chrono::seconds(20)));
    const auto bodies = carol.read([](const q::AppState& s) {
        std::vector<std::string> out;
        for (const auto& m : s.conversations.messages) out.push_back(m.body);
        return out;
    });
    ASSERT_EQ(bodies.size(), older + 1u);
    for (int i = 0; i < older; ++i) EXPECT_EQ(bodies[static_cast<std::size_t>(i)], "sealed " + std::to_string(i));
    EXPECT_EQ(bodies.back(), "newest");
    EXPECT_TRUE(carol.read([](const q::AppState& s) { return q::history_start_shown(s.conversations); }));
}

// With the identity unreadable no channel key can be had: the message stays in the composer,
// the conversation says why, and nothing reaches the backend, sealed or not.
TEST_F(GroupKeyRoad, WithoutAKeyAChannelMessageIsRefusedNeverSentInClear) {
    LoopHarness::Options o = world();
    o.prepare = [](const std::filesystem::path& data_dir) {
        std::filesystem::create_directories(data_dir);
        std::ofstream(q::crypto::identity_file_path(data_dir, "u-alice")) << "not a key pair\n";
    };
    LoopHarness alice(o);
    ASSERT_TRUE(signed_in(alice, "alice"));
    ASSERT_TRUE(opens_channel(alice, general));
    const auto refused = [](const q::AppState& s) {
        return q::status::chat_text(s) && q::status::chat_text(s)->starts_with("Group encryption: Identity for group crypto: ");
    };
    ASSERT_TRUE(alice.wait_for(refused));

    post(alice, msg::MainViewInput2Changed{"plans"});
    post(alice, msg::SubmitComposer{});
    // The report menu's target marks the step after the send: the loop takes messages in order.
    post(alice, msg::MainViewInput1Changed{"marker"});
    ASSERT_TRUE(alice.wait_for([](const q::AppState& s) { return s.conversations.report_target == "marker"; }));
    // The new attempt at the key fails the same way, and says so; no send is under way.
    ASSERT_TRUE(alice.wait_for([&](const q::AppState& s) { return refused(s) && !s.conversations.sending; }));
    EXPECT_TRUE(stored(alice, general).empty());
    EXPECT_EQ(alice.read([](const q::AppState& s) { return s.conversations.composer_text; }), "plans");
    EXPECT_FALSE(alice.read([](const q::AppState& s) { return s.conversations.sending; }));
}

}  // namespace
