// Which keys the state wants, in which order. Building the list starts nothing, so the futures
// are dropped unstarted.
#include "rt/subscriptions/subscription_set.hpp"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

namespace q = quorvane;

namespace {

struct SetFixture {
    boost::asio::io_context io;
    std::pair<q::AppSender, q::runtime::Receiver<q::StateMsg>> ends = q::runtime::make_channel<q::StateMsg>();
    q::AppState state;

    void sign_in(std::string user_id, std::string role = "user", bool verified = true) {
        state.connection.client = std::make_shared<q::client::ApiClient>(io.get_executor(), "http://127.0.0.1:1");
        q::api::AuthSession s;
        s.user_id = std::move(user_id);
        s.role = std::move(role);
        s.email_verified = verified;
        state.connection.session = s;
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (auto& s : q::app::subscriptions(state, ends.first)) out.push_back(s.key);
        return out;
    }
    bool has(const std::string& key) {
        auto k = keys();
        return std::find(k.begin(), k.end(), key) != k.end();
    }
};

// The suggestions' key counts the friends page's openings; the presence watch's names the server shown.
const std::vector<std::string> own_lists = {
    "update-check",           "link-watch",             "session-watch",              "friends-subscription",   "requests-subscription",      "outgoing-requests-subscription",
    "social-stats-subscription", "blocked-subscription", "conversations-subscription", "servers-subscription",
    "account-subscription", "suggestions-subscription:0", "my-call-subscription", "tick", "member-presence:"};

q::api::Friend online_friend(std::string id) {
    q::api::Friend f;
    f.user_id = std::move(id);
    f.presence = "online";
    return f;
}

q::api::Conversation direct(std::string id, std::string peer) {
    q::api::Conversation c;
    c.conversation_id = std::move(id);
    c.kind = "direct";
    c.peer_user_id = std::move(peer);
    return c;
}

TEST(SubscriptionSet, NoListsWithoutAClientASessionAndAVerifiedAddress) {
    SetFixture f;
    // The update check runs in every state.
    EXPECT_EQ(f.keys(), std::vector<std::string>{"update-check"});
    f.sign_in("u1", "user", false);
    // The session's housekeeping only, and the watch of its connection.
    EXPECT_EQ(f.keys(), (std::vector<std::string>{"update-check", "link-watch", "session-watch", "tick"}));
    f.sign_in("u1");
    f.state.connection.client.reset();
    EXPECT_EQ(f.keys(), (std::vector<std::string>{"update-check", "tick"}));
    f.sign_in("u1");
    EXPECT_EQ(f.keys(), own_lists);
    EXPECT_EQ(f.keys(), f.keys());  // stable
}

TEST(SubscriptionSet, ARestoreThatCouldNotReachTheBackendIsTriedAgainUntilASession) {
    SetFixture f;
    f.state.connection.client = std::make_shared<q::client::ApiClient>(f.io.get_executor(), "http://127.0.0.1:1");
    EXPECT_FALSE(f.has("restore-retry"));
    f.state.connection.restore_retrying = true;
    EXPECT_TRUE(f.has("restore-retry"));
    // Also while a try is under way and has taken the saved token.
    f.state.connection.saved_session.reset();
    EXPECT_TRUE(f.has("restore-retry"));
    f.sign_in("u1");
    EXPECT_FALSE(f.has("restore-retry"));
}

TEST(SubscriptionSet, StaffGetTheUserListOthersDoNot) {
    struct Case {
        const char* role;
        bool listed;
    };
    for (auto c : {Case{"moderator", true}, Case{"admin", true}, Case{"owner", true}, Case{"user", false},
                   Case{"", false}, Case{"Admin", false}}) {
        SetFixture f;
        f.sign_in("u1", c.role);
        EXPECT_EQ(f.has("admin-users-subscription"), c.listed) << c.role;
    }
}

TEST(SubscriptionSet, SelectionsNameTheirKeys) {
    SetFixture f;
    f.sign_in("u1");
    f.state.servers.selected_server_id = "s1";
    auto k = f.keys();
    EXPECT_EQ(k[own_lists.size() - 1], "member-presence:s1");
    std::vector<std::string> tail(k.begin() + static_cast<long>(own_lists.size()), k.end());
    // The own rights too, with the settings window closed: the channel sidebar reads them.
    EXPECT_EQ(tail, (std::vector<std::string>{"channels-subscription:s1", "members-subscription:s1",
                                               "roles-subscription:s1", "my-perms-subscription:s1"}));
    f.state.servers.server_settings_open = true;
    EXPECT_TRUE(f.has("my-perms-subscription:s1"));

    // A joined voice channel wins over the open group conversation for the participants, and
    // runs its room; the group merely viewed runs none.
    f.state.conversations.selected_conversation_id = "g1";
    f.state.conversations.selected_conversation_kind = "group";
    f.state.voice.voice_channel_id = "v1";
    EXPECT_TRUE(f.has("voice-users-subscription:v1"));
    EXPECT_FALSE(f.has("voice-users-subscription:g1"));
    EXPECT_TRUE(f.has("room-voice:v1"));
    f.state.voice.voice_channel_id.reset();
    EXPECT_TRUE(f.has("voice-users-subscription:g1"));
    EXPECT_FALSE(f.has("room-voice:g1"));
    EXPECT_FALSE(f.has("room-voice:v1"));
    for (const char* key : {"messages-subscription:g1", "pins-subscription:g1", "typing-subscription:g1"}) EXPECT_TRUE(f.has(key)) << key;
    f.state.conversations.selected_conversation_kind = "direct";
    EXPECT_FALSE(f.has("voice-users-subscription:g1"));

    // The panel timer runs while the panel is off its goal by any amount: the last tick snaps.
    f.state.panels.members_panel_pos = 0.5f;
    f.state.panels.members_panel_target = 0.5f;
    EXPECT_FALSE(f.has("animate-members-panel"));
    f.state.panels.members_panel_target = 1.08f;  // 0.58 off: below the old 0.6, where it stopped short
    EXPECT_TRUE(f.has("animate-members-panel"));
}

// The open group, channel or voice conversation's key: shared onwards while held, asked for
// again while missing (a store not loaded yet holds none); other kinds have no group key. Every
// other key held is shared onwards too, whatever is open, and a key change seen starts every
// share watch again.
TEST(SubscriptionSet, TheOpenConversationsGroupKeyIsSharedWhileHeldAndAskedForWhileMissing) {
    SetFixture f;
    f.sign_in("u1");
    f.state.conversations.selected_conversation_id = "g1";
    for (const char* kind : {"group", "channel", "voice"}) {
        f.state.conversations.selected_conversation_kind = kind;
        f.state.crypto.group_keys.reset();
        EXPECT_TRUE(f.has("group-key-wait:g1")) << kind;
        f.state.crypto.group_keys.emplace();
        f.state.crypto.group_keys->keys["other"] = {1, {}};
        EXPECT_TRUE(f.has("group-key-wait:g1")) << kind;
        EXPECT_FALSE(f.has("group-key-share:g1")) << kind;
        f.state.crypto.group_keys->keys["g1"] = {1, {}};
        EXPECT_TRUE(f.has("group-key-share:g1")) << kind;
        EXPECT_FALSE(f.has("group-key-wait:g1")) << kind;
    }
    const auto group_keys = [&] {
        std::vector<std::string> out;
        for (const auto& key : f.keys())
            if (key.starts_with("group-key-")) out.push_back(key);
        return out;
    };
    for (const char* kind : {"direct", "support"}) {
        f.state.conversations.selected_conversation_kind = kind;
        EXPECT_EQ(group_keys(), (std::vector<std::string>{"group-key-share:g1", "group-key-share:other"})) << kind;
    }
    f.state.crypto.member_key_turns = 2;
    EXPECT_EQ(group_keys(), (std::vector<std::string>{"group-key-share:g1#2", "group-key-share:other#2"}));
    f.state.conversations.selected_conversation_kind = "group";
    EXPECT_EQ(group_keys(), (std::vector<std::string>{"group-key-share:g1#2", "group-key-share:other#2"}));
    f.state.crypto.group_keys->keys.clear();
    for (const char* kind : {"direct", "support"}) {
        f.state.conversations.selected_conversation_kind = kind;
        EXPECT_EQ(group_keys(), std::vector<std::string>{}) << kind;
    }
    // Signed out, none.
    f.state.conversations.selected_conversation_kind = "group";
    f.state.connection.session.reset();
    for (const auto& key : f.keys()) EXPECT_FALSE(key.starts_with("group-key-")) << key;
}

TEST(SubscriptionSet, PeerInvitesForTheFirst25OnlineFriendsAndTheOpenDirectConversation) {
    SetFixture f;
    f.sign_in("u9");  // greater than every friend id below: every friend's invite is fetched
    for (int i = 0; i < 30; ++i) {
        const std::string id = "u" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        f.state.friends.friends.push_back(online_friend(id));
        if (i != 3) f.state.conversations.conversations.push_back(direct("d" + id, id));
    }
    f.state.friends.friends[1].presence = "offline";  // not counted
    std::vector<std::string> invites;
    for (const auto& k : f.keys()) {
        if (k.starts_with("tessaloy-invite:")) invites.push_back(k.substr(16));
    }
    // Friends 0..25 without 1 (offline) are the first 25 online ones; 3 has no direct conversation.
    ASSERT_EQ(invites.size(), 24u);
    EXPECT_EQ(invites.front(), "u00");
    EXPECT_EQ(invites.back(), "u25");

    // The open direct conversation with friend 27 still gets its invite.
    f.state.conversations.selected_conversation_id = "du27";
    f.state.conversations.selected_conversation_kind = "direct";
    f.state.conversations.selected_peer_user_id = "u27";
    EXPECT_TRUE(f.has("tessaloy-invite:u27"));
}

TEST(SubscriptionSet, TheGreaterUserIdFetchesTheInvite) {
    SetFixture f;
    f.sign_in("b");
    f.state.friends.friends = {online_friend("a")};
    f.state.conversations.conversations = {direct("d", "a")};
    EXPECT_TRUE(f.has("tessaloy-invite:a"));
    f.sign_in("a");
    f.state.friends.friends = {online_friend("b")};
    f.state.conversations.conversations = {direct("d", "b")};
    EXPECT_FALSE(f.has("tessaloy-invite:b"));
    f.state.friends.friends = {online_friend("ab")};  // a shorter common prefix is smaller
    f.state.conversations.conversations = {direct("d", "ab")};
    EXPECT_FALSE(f.has("tessaloy-invite:ab"));
}

}  // namespace
