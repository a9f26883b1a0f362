// The conversation and message handlers step by step on a state of their own: announcements and
// read marks of the conversation list, the opening batch, mention notices, reaction arithmetic,
// and the composer's refusals and typing signal.
#include <gtest/gtest.h>

#include <chrono>
#include <ranges>

#include "platform/data_dir.hpp"
#include "crypto/base64.hpp"
#include "crypto/group_key.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/primitives.hpp"
#include "crypto/ratchet.hpp"
#include "crypto/history.hpp"
#include "crypto/payload.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/outbox_file.hpp"
#include "crypto/stores/protected_file.hpp"
#include "net/client/client.hpp"
#include "runtime/asio.hpp"
#include "state/request_lines.hpp"
#include "state/status_lines.hpp"
#include "state/conversation_opening.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/reduce.hpp"
#include "state/update/written_order.hpp"
#include "store_jobs.hpp"
#include "toasts.hpp"
#include "util/private_home.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

// A refusal as the client carries it: the status and the backend's words.
q::client::Failure refused(unsigned status, std::string words) {
    return q::client::Failure{q::client::refusal_kind(status), std::to_string(status) + ": " + words, status, words};
}

q::AppState signed_in(const std::string& user_id = "me") {
    q::AppState s;
    s.local.data_dir = q::platform::app_data_folder();
    s.crypto.vault_loaded = true;  // the sign-in's job loaded the account's keys
    q::api::AuthSession session;
    session.user_id = user_id;
    session.token = "tok";
    session.display_name = "Ann Lee";
    session.username = "ann";
    s.connection.session = session;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    return s;
}

// The task requests of an effect, in run order; `none` slots as monostate.
// In the private home's data folder: Bob's history copies "first" and "second" to Alice in the
// direct conversation "d1", and Alice signed in with Bob among her friends.
struct BobWritesToAlice {
    std::string first;
    std::string second;
    q::AppState alice;
};

// Bob's history copies of `payloads` to Alice in "d1", in that order, and Alice signed in with
// Bob among her friends.
struct BobWrites {
    std::vector<std::string> copies;
    q::AppState alice;
};

// The history copies of `payloads` in "d1", each written by Bob or, where `by_alice` says so,
// by Alice; Alice signed in with Bob among her friends.
std::optional<BobWrites> both_write(const std::vector<q::crypto::MessagePayload>& payloads, const std::vector<bool>& by_alice) {
    const auto dir = q::platform::app_data_folder();
    auto alice_keys = q::crypto::load_or_create_identity(dir, "u-alice");
    auto bob_keys = q::crypto::load_or_create_identity(dir, "u-bob");
    if (!alice_keys || !bob_keys) return std::nullopt;
    q::api::Friend alice_as_friend;
    alice_as_friend.user_id = "u-alice";
    alice_as_friend.public_key = alice_keys->public_b64;
    std::vector<q::api::Friend> bobs_friends = {alice_as_friend};
    q::crypto::HistoryContext bob;
    bob.data_dir = dir;
    bob.my_user_id = "u-bob";
    bob.friends = bobs_friends;
    bob.load_identity = q::crypto::identity_loader(dir);
    q::api::Friend bob_as_friend;
    bob_as_friend.user_id = "u-bob";
    bob_as_friend.public_key = bob_keys->public_b64;
    std::vector<q::api::Friend> alices_friends = {bob_as_friend};
    q::crypto::HistoryContext alice = bob;
    alice.my_user_id = "u-alice";
    alice.friends = alices_friends;
    BobWrites talk{{}, signed_in("u-alice")};
    for (std::size_t i = 0; i < payloads.size(); ++i) {
        const bool alices = i < by_alice.size() && by_alice[i];
        auto copy = q::crypto::encrypt_history_copy(alices ? alice : bob, "d1", alices ? "u-bob" : "u-alice", payloads[i]);
        if (!copy) return std::nullopt;
        talk.copies.push_back(std::move(*copy));
    }
    talk.alice.friends.friends = {bob_as_friend};
    return talk;
}

std::optional<BobWrites> bob_writes(const std::vector<q::crypto::MessagePayload>& payloads) { return both_write(payloads, {}); }

std::optional<BobWritesToAlice> bob_writes_to_alice() {
    auto talk = bob_writes({{.text = "first"}, {.text = "second"}});
    if (!talk) return std::nullopt;
    return BobWritesToAlice{std::move(talk->copies[0]), std::move(talk->copies[1]), std::move(talk->alice)};
}

// An encrypted text message of Bob's.
q::api::Message from_bob(std::string id, std::string body) {
    q::api::Message m;
    m.id = std::move(id);
    m.author_id = "u-bob";
    m.kind = "text";
    m.encrypted = true;
    m.body = std::move(body);
    return m;
}

void flatten(const q::Effect& e, std::vector<const q::Effect*>& out) {
    if (const auto* list = std::get_if<std::vector<q::Effect>>(&e.kind)) {
        for (const auto& x : *list) flatten(x, out);
    } else {
        out.push_back(&e);
    }
}
template <class T, class V>
struct has_alternative : std::false_type {};
template <class T, class... A>
struct has_alternative<T, std::variant<A...>> : std::bool_constant<(std::is_same_v<T, A> || ...)> {};
template <class T, class V>
struct has_alternative<T, q::AreaVariant<V>> : has_alternative<T, V> {};

template <class Job>
std::vector<Job> jobs_of(const q::Effect& e) {
    std::vector<const q::Effect*> all;
    flatten(e, all);
    std::vector<Job> out;
    for (const auto* x : all) {
        const auto* job = x->job();
        if (!job) continue;
        std::visit(
            [&](const auto& area) {
                if constexpr (has_alternative<Job, std::decay_t<decltype(area)>>::value) {
                    if (const auto* j = std::get_if<Job>(&area)) out.push_back(*j);
                }
            },
            *job);
    }
    return out;
}

using ConversationCall = q::job::Call<q::ConversationTask>;
std::vector<ConversationCall> calls_of(const q::Effect& e, q::ConversationTask task) {
    auto calls = jobs_of<ConversationCall>(e);
    std::erase_if(calls, [&](const ConversationCall& c) { return c.task != task; });
    return calls;
}
constexpr auto MarkRead = q::ConversationTask::MarkRead;

q::api::Conversation conv(std::string id, std::string title, std::int64_t at, bool unread = false) {
    q::api::Conversation c;
    c.conversation_id = std::move(id);
    c.title = std::move(title);
    c.kind = "group";
    c.last_message_at = at;
    c.unread = unread;
    return c;
}

q::Effect load(q::AppState& s, std::vector<q::api::Conversation> list) {
    return q::update::reduce(s, q::ResultMsg{msg::ConversationsLoaded{std::move(list)}});
}

q::api::Channel channel_of(std::string conversation_id) {
    q::api::Channel ch;
    ch.conversation_id = std::move(conversation_id);
    return ch;
}

std::vector<std::string> notices(const q::Effect& e) {
    std::vector<std::string> out;
    for (const auto& n : jobs_of<q::job::Notify>(e)) out.push_back(n.summary + "|" + n.body);
    return out;
}

// People of the given ids and names, as a member list or the friends bring them.
template <class Person>
std::vector<Person> named(const std::vector<std::pair<const char*, const char*>>& people) {
    std::vector<Person> listed;
    for (const auto& [id, name] : people) {
        Person p;
        p.user_id = id;
        p.display_name = name;
        listed.push_back(std::move(p));
    }
    return listed;
}

// Alice signed in, in the direct conversation "d1" with Bob, her friend whose keys are in the
// private home's data folder; none when they cannot be made.
std::optional<q::AppState> alice_talking_to_bob() {
    const auto bob_keys = q::crypto::load_or_create_identity(q::platform::app_data_folder(), "u-bob");
    if (!bob_keys) return std::nullopt;
    q::AppState s = signed_in("u-alice");
    q::api::Friend bob;
    bob.user_id = "u-bob";
    bob.public_key = bob_keys->public_b64;
    s.friends.friends = {bob};
    s.conversations.selected_conversation_id = "d1";
    s.conversations.selected_conversation_kind = "direct";
    s.conversations.selected_peer_user_id = "u-bob";
    return s;
}

// Message "m1" of the group "g": `text` sealed under the group's `key` of epoch 1.
q::api::Message sealed_in_g(const q::crypto::Key32& key, const std::string& text) {
    q::api::Message sealed;
    sealed.id = "m1";
    sealed.kind = "text";
    sealed.encrypted = true;
    sealed.body = *q::crypto::encrypt_group_message(key, 1, "g", "{\"text\":\"" + text + "\"}");
    return sealed;
}

}  // namespace

TEST(ConversationList, NewActivityIsAnnouncedOnceAfterTheFirstDelivery) {
    q::AppState s = signed_in();
    EXPECT_TRUE(notices(load(s, {conv("a", "Alpha", 5, true), conv("b", "Beta", 0, true)})).empty());
    struct Case {
        std::vector<q::api::Conversation> list;
        std::vector<std::string> expected;
    };
    q::api::Conversation direct = conv("d", "Dana", 0);
    direct.kind = "direct";
    const auto grown = [](q::api::Conversation c, std::int64_t at) {
        c.last_message_at = at;
        return c;
    };
    const std::vector<Case> cases = {
        {{conv("a", "Alpha", 5, true), conv("b", "Beta", 0, true)}, {}},                                       // nothing grew
        {{conv("a", "Alpha", 5, true), conv("b", "Beta", 7, true)}, {"Quorvane|New message \u00b7 Beta"}},      // first message ever
        {{conv("a", "Alpha", 9, true), conv("b", "Beta", 9, true)}, {"Quorvane|New message \u00b7 Alpha"}},     // first in order
        // New to the list with history older than the newest seen (a server joined): not news.
        {{conv("o", "Old", 8, true), conv("a", "Alpha", 9, true), conv("b", "Beta", 9, true)}, {}},
        // New to the list with a message newer than everything seen: its first message.
        {{conv("c", "New", 50, true), conv("a", "Alpha", 9, true), conv("b", "Beta", 12, true)}, {"Quorvane|New message \u00b7 New"}},
        {{conv("c", "New", 50, true), conv("a", "Alpha", 9, true), conv("b", "Beta", 12, true), direct}, {}},
        // The live link told the direct message; its stored copy is not told again.
        {{conv("c", "New", 50, true), conv("a", "Alpha", 9, true), conv("b", "Beta", 12, true), grown(direct, 60)}, {}},
        // Grown and read: the user wrote it, in another session.
        {{conv("c", "New", 50, true), conv("a", "Alpha", 9, true), conv("b", "Beta", 70), grown(direct, 60)}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(notices(load(s, c.list)), c.expected);
}

// The announcement names its conversation, which a click on the desktop's notification opens.
TEST(ConversationList, TheAnnouncementNamesItsConversation) {
    q::AppState s = signed_in();
    load(s, {conv("a", "Alpha", 5, true), conv("b", "Beta", 5, true)});
    const auto e = load(s, {conv("a", "Alpha", 5, true), conv("b", "Beta", 6, true)});
    const auto notes = jobs_of<q::job::Notify>(e);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].opens.conversation_id, "b");
}

TEST(ConversationList, TheOpenConversationIsMarkedReadOncePerActivityAndNeverAnnounced) {
    q::AppState s = signed_in();
    load(s, {conv("a", "Alpha", 5, true)});
    s.conversations.selected_conversation_id = "a";
    s.conversations.selected_conversation_kind = "direct";
    const auto first = load(s, {conv("a", "Alpha", 8, true)});
    EXPECT_TRUE(notices(first).empty());
    ASSERT_EQ(calls_of(first, MarkRead).size(), 1u);
    EXPECT_EQ(calls_of(first, MarkRead)[0].args.at("conversationId"), q::api::BackendValue("a"));
    EXPECT_TRUE(calls_of(load(s, {conv("a", "Alpha", 8, true)}), MarkRead).empty());
    EXPECT_EQ(calls_of(load(s, {conv("a", "Renamed", 9, true)}), MarkRead).size(), 1u);
    EXPECT_EQ(s.conversations.selected_conversation_id, "a");
}

// Behind another panel the open conversation is not on screen: it keeps its unread mark until
// the user is back on it, by the rail or by leaving the staff console with the dismiss key.
TEST(ConversationList, TheOpenConversationBehindAnotherPanelIsReadWhenShownAgain) {
    for (const std::uint8_t panel : {q::SectionFriends, q::SectionInvites, q::SectionAdmin}) {
        q::AppState s = signed_in();
        load(s, {conv("a", "Alpha", 5, true)});
        s.conversations.selected_conversation_id = "a";
        s.conversations.selected_conversation_kind = "direct";
        s.navigation.section = panel;
        EXPECT_TRUE(calls_of(load(s, {conv("a", "Alpha", 8, true)}), MarkRead).empty()) << int(panel);
        const auto back = panel == q::SectionAdmin
                              ? q::update::reduce(s, q::WindowMsg{msg::CloseTopmost{}})
                              : q::update::reduce(s, q::SettingsMsg{msg::SetSidebarSection{q::SectionDirect}});
        EXPECT_EQ(s.navigation.section, q::SectionDirect);
        ASSERT_EQ(calls_of(back, MarkRead).size(), 1u) << int(panel);
        // Marked once: the next delivery of the same activity asks nothing more.
        EXPECT_TRUE(calls_of(load(s, {conv("a", "Alpha", 8, true)}), MarkRead).empty());
    }
}

// News of a channel whose server is not shown is told once that server's channels come, by the
// name they give it now; the list's title is what a backend may have kept from its start. Told
// once, by the title when the channels no longer hold it (or the look-up failed), and not at all
// when the user muted it; channels of another server leave the news waiting.
TEST(ConversationList, NewsOfAChannelOfAServerNotShownWaitsForItsCurrentName) {
    struct Case {
        std::vector<q::api::Channel> channels;
        std::vector<std::string> expected;
    };
    const auto channel = [](const char* name, bool muted = false) {
        q::api::Channel ch = channel_of("c");
        ch.name = name;
        ch.muted = muted;
        return ch;
    };
    const std::vector<Case> cases = {
        {{channel("general-chat")}, {"Quorvane|New message \u00b7 general-chat"}},
        {{}, {"Quorvane|New message \u00b7 general"}},
        {{channel("general-chat", true)}, {}},
    };
    for (const auto& c : cases) {
        q::AppState s = signed_in();
        q::api::Conversation listed = conv("c", "general", 5, true);
        listed.kind = "channel";
        listed.server_id = "crag";
        load(s, {listed});
        listed.last_message_at = 9;
        const auto grown = load(s, {listed});
        EXPECT_TRUE(notices(grown).empty());
        const auto asked = jobs_of<q::job::Call<q::ServerTask>>(grown);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].task, q::ServerTask::ChannelNames);
        EXPECT_EQ(asked[0].args.at("serverId"), q::api::BackendValue("crag"));
        EXPECT_TRUE(notices(q::update::reduce(s, q::ResultMsg{msg::ChannelsLoaded{{channel("x")}, "elsewhere"}})).empty());
        const auto named = q::update::reduce(s, q::ResultMsg{msg::ChannelsLoaded{c.channels, "crag"}});
        EXPECT_EQ(notices(named), c.expected);
        EXPECT_TRUE(notices(q::update::reduce(s, q::ResultMsg{msg::ChannelsLoaded{c.channels, "crag"}})).empty());
    }
}

// News of a channel that nothing the client holds places in a server (not the shown server's
// channels, not the list) asks the channel's own record for its server, then that server's
// channels for its name; its notification opens that server. A record that names none, or
// could not be read, has the news told at once by the listed title, opening no server. More
// news of the channel meanwhile is told by the one wait; a group is never looked up.
TEST(ConversationList, NewsOfAChannelNothingPlacesAsksItsRecordForItsServer) {
    struct Case {
        const char* found;  // the server the record names
        std::vector<std::string> expected;
        std::optional<std::string> opens_server;
    };
    const std::vector<Case> cases = {
        {"crag", {"Quorvane|New message \u00b7 general-chat"}, "crag"},
        {"", {"Quorvane|New message \u00b7 general"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.found);
        q::AppState s = signed_in();
        q::api::Conversation listed = conv("c", "general", 5, true);
        listed.kind = "channel";
        load(s, {listed, conv("g", "Crew", 5, true)});
        listed.last_message_at = 9;
        const auto grown = load(s, {listed, conv("g", "Crew", 5, true)});
        EXPECT_TRUE(notices(grown).empty());
        const auto asked = calls_of(grown, q::ConversationTask::LookUpServer);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].args.at("conversationId"), q::api::BackendValue("c"));
        listed.last_message_at = 10;
        const auto again = load(s, {listed, conv("g", "Crew", 5, true)});
        EXPECT_TRUE(notices(again).empty());
        EXPECT_TRUE(jobs_of<ConversationCall>(again).empty());

        auto found = q::update::reduce(s, q::ConversationsMsg{msg::ChannelServerFound{"c", c.found}});
        if (*c.found) {
            EXPECT_TRUE(notices(found).empty());
            const auto names = jobs_of<q::job::Call<q::ServerTask>>(found);
            ASSERT_EQ(names.size(), 1u);
            EXPECT_EQ(names[0].task, q::ServerTask::ChannelNames);
            EXPECT_EQ(names[0].args.at("serverId"), q::api::BackendValue(c.found));
            q::api::Channel renamed = channel_of("c");
            renamed.name = "general-chat";
            found = q::update::reduce(s, q::ResultMsg{msg::ChannelsLoaded{{renamed}, c.found}});
        }
        EXPECT_EQ(notices(found), c.expected);
        const auto told = jobs_of<q::job::Notify>(found);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].opens.conversation_id, "c");
        EXPECT_EQ(told[0].opens.server_id, c.opens_server);
        EXPECT_TRUE(q::update::reduce(s, q::ConversationsMsg{msg::ChannelServerFound{"c", "crag"}}).is_none());
    }
    // A group's news is told at once: it has no server to look up.
    q::AppState s = signed_in();
    load(s, {conv("g", "Crew", 5, true)});
    const auto grown = load(s, {conv("g", "Crew", 6, true)});
    EXPECT_EQ(notices(grown), std::vector<std::string>{"Quorvane|New message \u00b7 Crew"});
    EXPECT_TRUE(calls_of(grown, q::ConversationTask::LookUpServer).empty());
}

TEST(ConversationList, AMutedChannelSilencesEveryConversationOfItsTitle) {
    q::AppState s = signed_in();
    load(s, {conv("a", "general", 5), conv("b", "general", 5)});
    q::api::Channel muted;
    muted.conversation_id = "b";
    muted.muted = true;
    s.servers.channels = {muted};
    EXPECT_TRUE(notices(load(s, {conv("a", "general", 6), conv("b", "general", 5)})).empty());
}

TEST(OpeningConversations, AGroupBatchIsTypingMarkReadStoreAndGroupKeyInThisOrder) {
    PrivateHome home;
    q::AppState s = signed_in();
    load(s, {conv("g", "Crew", 5)});
    s.conversations.selected_conversation_id = "old";
    s.conversations.typing_active = true;
    s.conversations.composer_text = "left behind";
    const auto e = q::update::reduce(s, q::ConversationsMsg{msg::OpenConversation{"g"}});
    const auto* list = std::get_if<std::vector<q::Effect>>(&e.kind);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 4u);
    const auto typing = calls_of((*list)[0], q::ConversationTask::SetTyping);
    ASSERT_EQ(typing.size(), 1u);
    EXPECT_EQ(typing[0].args.at("conversationId"), q::api::BackendValue("old"));
    EXPECT_EQ(typing[0].args.at("typing"), q::api::BackendValue(false));
    EXPECT_EQ(calls_of((*list)[1], MarkRead).size(), 1u);
    EXPECT_EQ(calls_of((*list)[2], q::ConversationTask::LoadConversationStore).size(), 1u);
    EXPECT_EQ(jobs_of<q::job::EnsureGroupKey>((*list)[3]).size(), 1u);
    EXPECT_TRUE(s.conversations.composer_text.empty());
    EXPECT_EQ(s.conversations.selected_conversation_title, "Crew");
    // An id not in the list is ignored.
    EXPECT_TRUE(q::update::reduce(s, q::ConversationsMsg{msg::OpenConversation{"nope"}}).is_none());
}

TEST(GroupCreation, NeedsANameAndAMemberAndSendsMembersInByteOrder) {
    q::AppState s = signed_in();
    s.conversations.group_name_input = "   ";
    s.conversations.group_members = {"b"};
    EXPECT_TRUE(q::update::reduce(s, q::ConversationsMsg{msg::CreateGroup{}}).is_none());
    EXPECT_EQ(q::status::group_error_text(s), "Enter a name and select at least one friend");
    s.conversations.group_name_input = " Crew ";
    for (const char* id : {"z", "B", "a", "z"}) q::update::reduce(s, q::ConversationsMsg{msg::ToggleGroupMember{id}});
    const auto created = q::update::reduce(s, q::ConversationsMsg{msg::CreateGroup{}});
    const auto jobs = calls_of(created, q::ConversationTask::CreateGroup);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].value, "Crew");
    const q::api::BackendArray members{"B", "a", "b"};
    EXPECT_EQ(jobs[0].args.at("name"), q::api::BackendValue("Crew"));
    EXPECT_EQ(jobs[0].args.at("memberUserIds"), q::api::BackendValue(members));
}

TEST(Reactions, TheArithmeticOfAToggleTheBackendAccepted) {
    struct Case {
        std::vector<q::api::Reaction> before;
        std::vector<q::api::Reaction> after;
    };
    const std::vector<Case> cases = {
        {{}, {{"👍", 1, true}}},
        {{{"👍", 2, false}}, {{"👍", 3, true}}},
        {{{"👍", 3, true}}, {{"👍", 2, false}}},
        {{{"❤", 1, false}, {"👍", 1, true}, {"🎉", 4, false}}, {{"❤", 1, false}, {"🎉", 4, false}}},
        {{{"👍", 0, true}}, {}},
    };
    for (const auto& c : cases) {
        q::AppState s = signed_in();
        q::api::Message m;
        m.id = "m1";
        m.reactions = c.before;
        s.conversations.messages = {m};
        q::update::reduce(s, q::MessagesMsg{msg::ReactionToggled{"m1", "👍", std::nullopt}});
        EXPECT_EQ(s.conversations.messages[0].reactions, c.after);
    }
    // Refused, or for a message no longer shown: nothing changes but the error line.
    q::AppState s = signed_in();
    q::update::reduce(s, q::MessagesMsg{msg::ReactionToggled{"gone", "👍", std::nullopt}});
    q::update::reduce(s, q::MessagesMsg{msg::ReactionToggled{"m1", "👍", refused(404, "Message not found")}});
    EXPECT_EQ(q::status::chat_text(s), "Could not change the reaction: Message not found");
}

TEST(MentionNotices, OnlyWhileHiddenForRecentMentionsOfOthers) {
    const std::int64_t now = 1'767'000'000'000;  // the time of the steps below
    struct Case {
        std::string author;
        std::string body;
        std::int64_t age_ms;
        std::string kind;
        bool visible;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"u2", "hey @ann\nlook", 1000, "group", false, {"Bo mentioned you|hey @ann look"}},
        {"u2", "hey @Ann Lee", 1000, "direct", false, {"Bo mentioned you|hey @Ann Lee"}},
        {"u2", "hey @ann", 1000, "group", true, {}},
        {"u2", "hey @ann", 130'000, "group", false, {}},
        {"me", "hey @ann", 1000, "group", false, {}},
        {"u2", "@everyone up", 1000, "group", false, {"Bo mentioned you|@everyone up"}},
        {"u2", "@everyone up", 1000, "direct", false, {}},
        {"u2", "@everyone up", 1000, "voice", false, {}},
    };
    for (const auto& c : cases) {
        q::AppState s = signed_in();
        s.now.wall_ms = now;
        s.window.window_visible = c.visible;
        s.conversations.selected_conversation_id = "c";
        s.conversations.selected_conversation_kind = c.kind;
        // Open where it is drawn: a channel beside its server.
        if (c.kind == "voice") {
            s.navigation.section = q::SectionServer;
            s.servers.channels = {channel_of("c")};
        }
        q::api::Message m;
        m.id = "m";
        m.author_id = c.author;
        m.author_name = "Bo";
        m.body = c.body;
        m.kind = "text";
        m.sent_at = now - c.age_ms;
        const auto e = q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{m}, "c", {}}});
        EXPECT_EQ(notices(e), c.expected) << c.body;
        // The same page again announces nothing.
        EXPECT_TRUE(notices(q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{m}, "c", {}}})).empty());
    }
}

// The open conversation's news is told by its page, whichever comes first of the page and the
// conversation list that shows its activity grown: a mention by its author's words, once, whether
// the window is in the tray or shows another page; other news only where the conversation is not
// shown at all, by its name; nothing where the window shows it.
TEST(MentionNotices, TheOpenConversationsNewsIsToldOnceByItsPage) {
    const std::int64_t now = 1'767'000'000'000;  // the time of the steps below
    struct Case {
        std::uint8_t section;
        bool visible;
        const char* body;
        std::vector<std::string> expected;
    };
    const std::vector<std::string> mention = {"Bo mentioned you|hey @ann"};
    const std::vector<std::string> news = {"Quorvane|New message \u00b7 Crew"};
    const std::vector<Case> cases = {
        {q::SectionDirect, false, "hey @ann", mention},  // in the tray
        {q::SectionFriends, false, "hey @ann", mention}, // in the tray, behind the Friends page
        {q::SectionFriends, true, "hey @ann", mention},  // behind the Friends page
        {q::SectionDirect, true, "hey @ann", {}},        // shown
        {q::SectionFriends, true, "hey", news},
        {q::SectionFriends, false, "hey", news},
        {q::SectionDirect, false, "hey", {}},            // in the tray, only a mention is told
        {q::SectionDirect, true, "hey", {}},
    };
    for (const auto& c : cases) {
        for (const bool list_first : {false, true}) {
            q::AppState s = signed_in();
            s.now.wall_ms = now;
            load(s, {conv("c", "Crew", 5)});
            s.window.window_visible = c.visible;
            s.navigation.section = c.section;
            s.conversations.selected_conversation_id = "c";
            s.conversations.selected_conversation_kind = "group";
            q::api::Message m;
            m.id = "m";
            m.author_id = "u2";
            m.author_name = "Bo";
            m.body = c.body;
            m.kind = "text";
            m.sent_at = now;
            const auto page = [&] { return notices(q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{m}, "c", {}}})); };
            auto told = list_first ? notices(load(s, {conv("c", "Crew", 9)})) : page();
            for (auto& n : list_first ? page() : notices(load(s, {conv("c", "Crew", 9)}))) told.push_back(n);
            EXPECT_EQ(told, c.expected) << int(c.section) << c.visible << c.body << list_first;
        }
    }
}

// A direct message comes over the live link and as its stored copy, in either order, while its
// open conversation is behind the Friends page: it is told once, a mention by its words, other
// news by its author.
TEST(MentionNotices, ADirectMessageIsToldOnceWhicheverComesFirstOfItsLinkAndItsCopy) {
    struct Case {
        const char* text;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"hey @ann", {"Bob mentioned you|hey @ann"}},
        {"hey", {"Quorvane|New message \u00b7 Bob"}},
    };
    for (const auto& c : cases) {
        for (const bool link_first : {true, false}) {
            SCOPED_TRACE(std::string(c.text) + (link_first ? ", the link first" : ", the copy first"));
            PrivateHome home;
            auto talk = bob_writes({{.text = c.text}});
            ASSERT_TRUE(talk);
            q::AppState s = talk->alice;
            s.friends.friends[0].display_name = "Bob";
            q::api::Conversation direct = conv("d1", "Bob", 5);
            direct.kind = "direct";
            direct.peer_user_id = "u-bob";
            load(s, {direct});
            q::open_conversation_view(s, {"d1", "direct", "u-bob", "Bob"});
            q::testing::settle(s, q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{}, "d1", {}}}));
            s.window.window_visible = true;
            s.navigation.section = q::SectionFriends;

            const auto link = [&] {
                return notices(q::update::reduce(s, q::PeerMsg{msg::PeerLinkEvent{"u-bob", quorvane::peer::ev::TextReceived{c.text}}}));
            };
            const auto copy = [&] {
                auto stored = from_bob("m1", talk->copies[0]);
                stored.sent_at = s.now.wall_ms;
                return notices(q::testing::settle(s, q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{stored}, "d1", {}}})));
            };
            auto told = link_first ? link() : copy();
            for (auto& n : link_first ? copy() : link()) told.push_back(n);
            EXPECT_EQ(told, c.expected);
        }
    }
}

// The messages shown take their authors' names from the member list (a channel) or the friends
// (any other conversation) as each arrives: the first entry with a name, the user's own name
// for the user, and nothing for a call or an author the list does not name.
TEST(AuthorNames, FollowTheMemberListAndTheFriends) {
    const auto message = [](const char* id, const char* author, const char* kind = "text") {
        q::api::Message m;
        m.id = id;
        m.author_id = author;
        m.author_name = "old";
        m.kind = kind;
        return m;
    };
    const std::vector<q::api::Message> shown{message("m1", "u-bo"),        message("m2", "u-twice"),
                                             message("m3", "u-nameless"),  message("m4", "me"),
                                             message("m5", "u-bo", "call"), message("m6", "u-stranger"),
                                             message("m7", "u-bo")};
    const std::vector<std::string> expected{"Bo", "Second", "old", "Ann Lee", "old", "old", "Bo"};
    const std::vector<std::pair<const char*, const char*>> people{
        {"u-bo", "Bo"}, {"u-twice", ""}, {"u-twice", "Second"}, {"u-twice", "Third"}, {"u-nameless", ""}, {"me", "Me"}};
    const struct Row {
        const char* kind;
        const char* server;  // the server shown, a channel's
        q::ResultMsg listed;
    } rows[] = {
        {"channel", "s", q::ResultMsg{msg::MembersLoaded{named<q::api::Member>(people), "s"}}},
        {"direct", "", q::ResultMsg{msg::FriendsLoaded{named<q::api::Friend>(people)}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        q::AppState s = signed_in();
        s.servers.selected_server_id = row.server;
        s.conversations.selected_conversation_id = "c";
        s.conversations.selected_conversation_kind = row.kind;
        s.conversations.messages = shown;
        (void)q::update::reduce(s, row.listed);
        std::vector<std::string> names;
        for (const auto& m : s.conversations.messages) names.push_back(m.author_name);
        EXPECT_EQ(names, expected);
    }
}

// A channel's page takes each author's picture and colour from the author's first row in the
// member list, the picture a message already has kept; an author of no row keeps what came.
TEST(AuthorImages, ComeFromTheAuthorsFirstMemberRow) {
    const auto member = [](const char* id, const char* avatar, const char* color) {
        q::api::Member m;
        m.user_id = id;
        m.avatar_image_url = avatar;
        m.avatar_color = color;
        return m;
    };
    q::AppState s = signed_in();
    s.servers.selected_server_id = "s";
    s.conversations.selected_conversation_id = "c";
    s.conversations.selected_conversation_kind = "channel";
    (void)q::update::reduce(s, q::ResultMsg{msg::MembersLoaded{{member("u-bo", "http://x/bo.png", "#101010"),
                                                                 member("u-twice", "", "#202020"),
                                                                 member("u-twice", "http://x/second.png", "#303030")},
                                                                "s"}});
    const auto message = [](const char* id, const char* author, const char* avatar) {
        q::api::Message m;
        m.id = id;
        m.author_id = author;
        m.author_avatar_image_url = avatar;
        m.kind = "text";
        m.body = "hi";
        return m;
    };
    (void)q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{message("m1", "u-bo", ""), message("m2", "u-twice", ""),
                                                                  message("m3", "u-bo", "http://x/own.png"),
                                                                  message("m4", "u-stranger", "")},
                                                                 "c", {}}});
    struct Shown {
        std::string avatar, color;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    for (const auto& m : s.conversations.messages) shown.push_back({m.author_avatar_image_url, m.author_avatar_color});
    const std::vector<Shown> expected{
        {"http://x/bo.png", "#101010"}, {"", "#202020"}, {"http://x/own.png", ""}, {"", ""}};
    EXPECT_EQ(shown, expected);
}

TEST(Composer, RefusalsKeepTheComposer) {
    PrivateHome home;
    q::AppState s = signed_in();
    s.conversations.selected_conversation_id = "g";
    s.conversations.composer_text = "secret plans";
    s.conversations.reply_target = q::ReplyTarget{"m0", "Bo", "earlier"};
    // A group, channel or voice conversation without its key waits for it, a voice note as much
    // as a text: nothing goes out in clear.
    for (const char* kind : {"group", "channel", "voice"}) {
        for (const bool voice_note : {false, true}) {
            s.conversations.selected_conversation_kind = kind;
            s.conversations.chat_line.reset();
            s.conversations.composer_attachment.reset();
            if (voice_note) s.conversations.composer_attachment = q::ComposerAttachment{{1, 2, 3}, "audio/wav"};
            const auto e = q::update::reduce(s, q::MessagesMsg{msg::SubmitComposer{}});
            EXPECT_TRUE(jobs_of<q::job::SendMessage>(e).empty()) << kind;
            EXPECT_EQ(jobs_of<q::job::EnsureGroupKey>(e).size(), 1u) << kind;
            EXPECT_EQ(q::status::chat_text(s),
                      "Encrypting\u2026 group key not ready yet. Wait a second or reopen the chat.")
                << kind;
            EXPECT_EQ(s.conversations.composer_text, "secret plans");
            EXPECT_EQ(s.conversations.composer_attachment.has_value(), voice_note);
            EXPECT_TRUE(s.conversations.reply_target);
            EXPECT_FALSE(s.conversations.sending);
        }
    }

    // A voice note's text is the marker whatever was typed; a sending flag holds a second press.
    s.conversations.selected_conversation_kind = "support";
    s.conversations.composer_attachment = q::ComposerAttachment{{1, 2, 3}, "audio/wav"};
    const auto sent = jobs_of<q::job::SendMessage>(q::update::reduce(s, q::MessagesMsg{msg::SubmitComposer{}}));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body, "\x01QUORVANE_VOICE_NOTE\x01");
    EXPECT_EQ(sent[0].reply_to, "m0");
    ASSERT_TRUE(sent[0].attachment);
    EXPECT_EQ(sent[0].attachment->file_name, "attachment.txt");  // no extension of its own for WAV
    EXPECT_TRUE(q::update::reduce(s, q::MessagesMsg{msg::SubmitComposer{}}).is_none());

    // Submitting an empty edit ends edit mode and sends nothing.
    q::update::reduce(s, q::MessagesMsg{msg::MessageSent{std::nullopt}});
    s.conversations.editing_message_id = "m9";
    s.conversations.composer_text = "   ";
    s.conversations.composer_attachment.reset();
    EXPECT_TRUE(q::update::reduce(s, q::MessagesMsg{msg::SubmitComposer{}}).is_none());
    EXPECT_FALSE(s.conversations.editing_message_id);
}

// A send or edit empties the composer as it starts. Its answer then: a message taken takes its
// attachment and reply along and leaves what was typed since; a refused one puts its text back,
// above what was typed since; a refused edit comes back in edit mode only when nothing was typed.
TEST(Composer, SendEmptiesTheComposerAndItsAnswerKeepsWhatWasTypedSince) {
    struct Case {
        const char* what;
        bool edit;
        std::optional<q::client::Failure> error;
        const char* typed_since;
        const char* composer;
        bool edit_mode;
        bool attachment_and_reply;
    };
    const Case cases[] = {
        {"sent", false, std::nullopt, "", "", false, false},
        {"sent, typed since", false, std::nullopt, "next", "next", false, false},
        {"refused", false, refused(500, "Database is down"), "", "hello", false, true},
        {"refused, typed since", false, refused(500, "Database is down"), "next", "hello\nnext", false, true},
        {"edited", true, std::nullopt, "next", "next", false, false},
        {"edit refused", true, refused(403, "Not yours"), "", "hello", true, false},
        {"edit refused, typed since", true, refused(403, "Not yours"), "next", "next", false, false},
    };
    for (const Case& c : cases) {
        q::AppState s = signed_in();
        auto& conv = s.conversations;
        conv.selected_conversation_id = "c";
        conv.selected_conversation_kind = "support";
        if (c.edit) {
            q::update::reduce(s, q::MessagesMsg{msg::MessageMenuAction{"m1", "helo", false}});
        } else {
            conv.composer_attachment = q::ComposerAttachment{{1, 2, 3}, "image/png"};
            conv.reply_target = q::ReplyTarget{"m0", "Bo", "earlier"};
        }
        q::update::reduce(s, q::MessagesMsg{msg::MainViewInput2Changed{"hello"}});
        EXPECT_FALSE(q::update::reduce(s, q::MessagesMsg{msg::SubmitComposer{}}).is_none()) << c.what;
        EXPECT_EQ(conv.composer_text, "") << c.what;
        EXPECT_TRUE(conv.sending) << c.what;
        if (*c.typed_since) q::update::reduce(s, q::MessagesMsg{msg::MainViewInput2Changed{c.typed_since}});
        if (c.edit)
            q::update::reduce(s, q::MessagesMsg{msg::MessageEdited{c.error}});
        else
            q::update::reduce(s, q::MessagesMsg{msg::MessageSent{c.error}});
        EXPECT_EQ(conv.composer_text, c.composer) << c.what;
        EXPECT_EQ(conv.editing_message_id == std::optional<std::string>("m1"), c.edit_mode) << c.what;
        EXPECT_EQ(conv.composer_attachment.has_value() && conv.reply_target.has_value(), c.attachment_and_reply) << c.what;
        EXPECT_EQ(conv.chat_line.has_value(), c.error.has_value()) << c.what;
        EXPECT_FALSE(conv.sending) << c.what;
    }
}

TEST(Composer, TheTypingSignalGoesAtMostOnceInTwoSeconds) {
    q::AppState s = signed_in();
    s.conversations.selected_conversation_id = "g";
    auto type = [&](std::string text) {
        const auto e = q::update::reduce(s, q::MessagesMsg{msg::MainViewInput2Changed{text}});
        return calls_of(e, q::ConversationTask::SetTyping);
    };
    const auto first = type("h");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].args.at("conversationId"), q::api::BackendValue("g"));
    EXPECT_EQ(first[0].args.at("typing"), q::api::BackendValue(true));
    ASSERT_TRUE(s.conversations.typing_sent_at);
    // A keystroke within the two seconds sends nothing.
    s.now.mono += std::chrono::milliseconds(1999);
    EXPECT_TRUE(type("he").empty());
    // Two seconds after the last signal the next keystroke sends it again.
    s.now.mono += std::chrono::milliseconds(1);
    const auto again = type("hel");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].args.at("typing"), q::api::BackendValue(true));
}

TEST(ClearChat, ServerChannelsAreRefusedAndAClearRunsOnce) {
    PrivateHome home;
    q::AppState s = signed_in();
    s.conversations.selected_conversation_id = "ch";
    s.conversations.selected_conversation_kind = "channel";
    s.conversations.clear_chat_confirm = true;
    EXPECT_TRUE(q::update::reduce(s, q::MessagesMsg{msg::ClearChat{}}).is_none());
    EXPECT_EQ(q::testing::shown_toast(s), "Server channels can't be wiped this way");
    EXPECT_FALSE(s.conversations.clear_chat_confirm);

    s.conversations.selected_conversation_kind = "group";
    EXPECT_EQ(jobs_of<q::job::ClearConversation>(q::update::reduce(s, q::MessagesMsg{msg::ClearChat{}})).size(), 1u);
    EXPECT_TRUE(q::update::reduce(s, q::MessagesMsg{msg::ClearChat{}}).is_none());
    q::update::reduce(s, q::MessagesMsg{msg::ToggleClearChatConfirm{}});
    EXPECT_FALSE(s.conversations.clear_chat_confirm);
    q::update::reduce(s, q::MessagesMsg{msg::ChatCleared{"ch", std::unexpected(msg::ClearFailed{refused(500, "Disk full")})}});
    EXPECT_EQ(q::status::chat_text(s), "Server history: Disk full");
    EXPECT_EQ(q::testing::last_toast(s), "Local caches cleared");
    // The failure of a chat the user has left shows as the toast only, not on another chat's line.
    s.conversations.chat_line.reset();
    s.conversations.clearing_chat = true;
    s.toast = {};
    q::update::reduce(s, q::MessagesMsg{msg::ChatCleared{"gone", std::unexpected(msg::ClearFailed{refused(500, "Disk full")})}});
    EXPECT_FALSE(q::status::chat_text(s));
    EXPECT_FALSE(s.conversations.clearing_chat);
    EXPECT_EQ(q::testing::shown_toast(s), "Local caches cleared");
}

TEST(DirectHistory, AForgedReplySnippetSpendsNoKeyOfTheMessageItQuotes) {
    PrivateHome home;
    auto talk = bob_writes_to_alice();
    ASSERT_TRUE(talk);
    const auto& [first, second, alice_state] = *talk;

    // Alice's page quotes the second message with a damaged copy of it before it arrives.
    auto bytes = *q::crypto::base64_decode(second);
    bytes.back() ^= 0x01;
    const std::string forged = q::crypto::base64_encode(bytes);
    auto quoting = from_bob("m1", first);
    quoting.reply_to = q::api::ReplyPreview{"bob", forged};
    q::AppState s = alice_state;
    s.conversations.selected_conversation_id = "d1";
    s.conversations.selected_conversation_kind = "direct";
    s.conversations.selected_peer_user_id = "u-bob";
    // The page is shown once its job decrypted it.
    q::testing::settle(s, q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{quoting, from_bob("m2", second)}, "d1", {}}}));
    const auto& page = s.conversations.messages;
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].body, "first");
    EXPECT_EQ(page[0].reply_to->snippet, "Unable to decrypt");
    EXPECT_EQ(page[1].body, "second");
}

// A direct page is decrypted by a job on the folder's disk queue. Until its result comes the list
// shows what it showed (never a ciphertext); only the newest page delivered is shown; and the jobs
// run in their order, so the second finds in the cache what the first spent a key on.
TEST(DirectHistory, APageIsShownOnceDecryptedAndOnlyTheNewest) {
    PrivateHome home;
    auto talk = bob_writes_to_alice();
    ASSERT_TRUE(talk);
    const auto& [first, second, alice_state] = *talk;
    q::AppState s = alice_state;
    q::open_conversation_view(s, {"d1", "direct", "u-bob", "Bob"});
    const auto older = q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{from_bob("m1", first)}, "d1", {}}});
    const auto newer = q::update::reduce(
        s, q::ResultMsg{msg::MessagesLoaded{{from_bob("m1", first), from_bob("m2", second)}, "d1", {}}});
    EXPECT_EQ(jobs_of<q::job::DecryptDirectPage>(older).size(), 1u);
    EXPECT_TRUE(s.conversations.messages.empty());
    EXPECT_TRUE(s.conversations.messages_loading);

    // The disk queue runs the older page's job first: it spends m1's key and keeps its text.
    auto older_done = q::testing::run_store_jobs(older);
    auto newer_done = q::testing::run_store_jobs(newer);
    ASSERT_EQ(older_done.size(), 1u);
    ASSERT_EQ(newer_done.size(), 1u);
    q::update::reduce(s, std::move(older_done[0]));
    EXPECT_TRUE(s.conversations.messages.empty());  // not the newest page: dropped
    q::update::reduce(s, std::move(newer_done[0]));
    ASSERT_EQ(s.conversations.messages.size(), 2u);
    EXPECT_EQ(s.conversations.messages[0].body, "first");
    EXPECT_EQ(s.conversations.messages[1].body, "second");
    EXPECT_FALSE(s.conversations.messages_loading);

    // The pinned messages take the same road, and read from the cache now.
    q::testing::settle(s, q::update::reduce(s, q::ResultMsg{msg::PinnedMessagesLoaded{{from_bob("m2", second)}, "d1"}}));
    ASSERT_EQ(s.conversations.pinned_messages.size(), 1u);
    EXPECT_EQ(s.conversations.pinned_messages[0].body, "second");

    // A result that comes after the user moved on shows nothing in the other conversation.
    const auto late = q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{from_bob("m1", first)}, "d1", {}}});
    q::open_conversation_view(s, {"g", "group", std::nullopt, "Crew"});
    for (auto& done : q::testing::run_store_jobs(late)) q::update::reduce(s, std::move(done));
    EXPECT_TRUE(s.conversations.messages.empty());
}

// A copy Bob stored late says when he wrote it, and the backend's time of the newest message he
// had seen then: Alice's list shows it by its written time when that is no later than the
// backend's, at most the window before it, not before Bob's previous message and not before any
// message he had seen; otherwise where the backend put it. A copy that does not say what Bob had
// seen passes no message. It passes an answer of Alice's only where her answer says the last of
// Bob's messages she had seen was this copy (its id carries the mark of its text) or a later one
// of his: what Bob says of his own times moves nothing above what Alice wrote before she saw it.
TEST(DirectHistory, ACopyStoredLateShowsAtItsWrittenTimeWithinItsBounds) {
    constexpr std::int64_t t = 1'700'000'000'000;
    constexpr std::int64_t window = q::update::written_time_window_ms;
    struct Row {
        const char* text;
        bool bobs;
        std::int64_t stored;
        std::optional<std::int64_t> written = std::nullopt;
        std::optional<std::int64_t> seen = std::nullopt;
        //! Bob's: the text whose mark his copy id carries (none: an id of an earlier version).
        //! Alice's: the text of Bob's message she says she had seen last (none: she says nothing).
        const char* mark = "own";
    };
    struct Case {
        const char* name;
        std::vector<Row> page;  // the backend's order
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"in its place",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late"}, {"late", true, t + 10'000, t + 1000, t}},
         {"before", "late", "answer"}},
        {"written after the backend stored it",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late"}, {"late", true, t + 10'000, t + 10'001, t}},
         {"before", "answer", "late"}},
        {"written before Bob's previous message",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late"}, {"late", true, t + 10'000, t - 1, t}},
         {"before", "answer", "late"}},
        {"written before an answer Bob had seen",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late"}, {"late", true, t + 10'000, t + 1000, t + 5000}},
         {"before", "answer", "late"}},
        {"saying nothing of what Bob had seen",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late"}, {"late", true, t + 10'000, t + 1000}},
         {"before", "answer", "late"}},
        {"written longer ago than the window",
         {{"answer", false, t + 2000, {}, {}, "late"}, {"late", true, t + window + 1000, t + 999, 0}},
         {"answer", "late"}},
        {"written just within the window",
         {{"answer", false, t + 2000, {}, {}, "late"}, {"late", true, t + window + 1000, t + 1000, 0}},
         {"late", "answer"}},
        {"two late copies keep their order, the answer had seen the second",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late 2"}, {"late 1", true, t + 10'000, t + 1000, t},
          {"late 2", true, t + 10'001, t + 2000, t}},
         {"before", "late 1", "late 2", "answer"}},
        // What Alice's answer says she had seen decides, whatever Bob's copy says of itself.
        {"passing an answer written when Alice had seen only Bob's message before",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "before"}, {"late", true, t + 10'000, t + 1000, t}},
         {"before", "answer", "late"}},
        {"passing an answer that says nothing of what Alice had seen",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, nullptr}, {"late", true, t + 10'000, t + 1000, t}},
         {"before", "answer", "late"}},
        {"a copy of an earlier version, its id without a mark",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late"}, {"late", true, t + 10'000, t + 1000, t, nullptr}},
         {"before", "answer", "late"}},
        {"a copy whose id carries the mark of another text than its own",
         {{"before", true, t},
          {"answer", false, t + 5000, {}, {}, "what alice saw"},
          {"late", true, t + 10'000, t + 1000, t, "what alice saw"}},
         {"before", "answer", "late"}},
        {"two late copies, the answer had seen only the first",
         {{"before", true, t}, {"answer", false, t + 5000, {}, {}, "late 1"}, {"late 1", true, t + 10'000, t + 1000, t},
          {"late 2", true, t + 10'001, t + 2000, t}},
         {"before", "late 1", "answer", "late 2"}},
    };
    for (const auto& c : cases) {
        PrivateHome home;
        std::vector<q::crypto::MessagePayload> payloads;
        std::vector<bool> by_alice;
        for (const auto& r : c.page) {
            const std::string marked = std::string(r.mark == nullptr ? "" : std::string_view(r.mark) == "own" ? r.text : r.mark);
            q::crypto::MessagePayload p{.text = r.text, .sent_at = r.written, .seen_at = r.seen};
            if (r.bobs) {
                p.copy_id = r.mark ? q::crypto::new_copy_id(t, payloads.size(), marked) : "out-1-" + std::to_string(payloads.size());
            } else if (r.mark) {
                p.seen_mark = q::crypto::text_mark(marked);
            }
            payloads.push_back(std::move(p));
            by_alice.push_back(!r.bobs);
        }
        auto talk = both_write(payloads, by_alice);
        ASSERT_TRUE(talk) << c.name;
        std::vector<q::api::Message> page;
        for (std::size_t i = 0; i < c.page.size(); ++i) {
            auto m = from_bob("m" + std::to_string(i), talk->copies[i]);
            if (!c.page[i].bobs) m.author_id = "u-alice";
            m.sent_at = c.page[i].stored;
            page.push_back(std::move(m));
        }
        q::AppState s = talk->alice;
        q::open_conversation_view(s, {"d1", "direct", "u-bob", "Bob"});
        q::testing::settle(s, q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{page, "d1", {}}}));
        std::vector<std::string> shown;
        for (const auto& m : s.conversations.messages) shown.push_back(m.body);
        EXPECT_EQ(shown, c.shown) << c.name;
        // Where a late copy moved, its row shows its written time.
        for (std::size_t i = 0; i < c.page.size(); ++i) {
            const auto at = std::ranges::find(s.conversations.messages, c.page[i].text, &q::api::Message::body);
            ASSERT_NE(at, s.conversations.messages.end()) << c.name;
            const bool moved = c.page[i].written && std::ranges::find(c.shown, c.page[i].text) - c.shown.begin() !=
                                                        static_cast<std::ptrdiff_t>(i);
            EXPECT_EQ(at->sent_at, moved ? *c.page[i].written : c.page[i].stored) << c.name << ": " << c.page[i].text;
        }
    }
}

// Two stored copies of one message (its sender stopped after the backend stored the first and
// before it heard so) carry the id it was written with: the page shows the first only, the
// second not even at its written time. Copies without an id are other messages.
TEST(DirectHistory, CopiesOfOneMessageStoredTwiceShowOnce) {
    PrivateHome home;
    auto talk = bob_writes({{.text = "twice", .copy_id = "out-1-0"},
                            {.text = "twice", .sent_at = 1'700'000'000'500, .copy_id = "out-1-0", .seen_at = 0},
                            {.text = "no id"},
                            {.text = "no id"},
                            {.text = "other", .copy_id = "out-2-0"}});
    ASSERT_TRUE(talk);
    std::vector<q::api::Message> page;
    for (std::size_t i = 0; i < talk->copies.size(); ++i) {
        auto m = from_bob("m" + std::to_string(i), talk->copies[i]);
        m.sent_at = 1'700'000'000'000 + static_cast<std::int64_t>(i) * 1000;
        page.push_back(std::move(m));
    }
    auto alices = from_bob("a1", "mine");
    alices.author_id = "u-alice";
    alices.encrypted = false;
    alices.sent_at = 1'700'000'009'000;
    page.push_back(alices);
    q::AppState s = talk->alice;
    q::open_conversation_view(s, {"d1", "direct", "u-bob", "Bob"});
    q::testing::settle(s, q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{page, "d1", {}}}));
    std::vector<std::string> shown;
    for (const auto& m : s.conversations.messages) shown.push_back(m.id);
    EXPECT_EQ(shown, (std::vector<std::string>{"m0", "m2", "m3", "m4", "a1"}));
}

// A late copy that shows first on its page does not move where older pages begin: they are asked
// for before the backend's oldest time, so nothing between the two times is left out.
TEST(DirectHistory, OlderPagesBeginAtTheBackendsOldestTimeNotAtALateCopysWrittenTime) {
    constexpr std::int64_t t = 1'700'000'000'000;
    PrivateHome home;
    // A full live page: Alice's answer and more of hers, each written once she had seen Bob's
    // message live, then Bob's late copy of it.
    std::vector<q::crypto::MessagePayload> payloads{
        {.text = "late", .sent_at = t + 1000, .copy_id = q::crypto::new_copy_id(t + 1000, 0, "late"), .seen_at = 0}};
    std::vector<bool> by_alice{false};
    for (std::size_t i = 1; i < q::message_page_size; ++i) {
        payloads.push_back({.text = i == 1 ? "answer" : "more", .seen_mark = q::crypto::text_mark("late")});
        by_alice.push_back(true);
    }
    auto talk = both_write(payloads, by_alice);
    ASSERT_TRUE(talk);
    const auto alices = [](std::string id, std::string copy, std::int64_t at) {
        auto m = from_bob(std::move(id), std::move(copy));
        m.author_id = "u-alice";
        m.sent_at = at;
        return m;
    };
    std::vector<q::api::Message> page{alices("m1", talk->copies[1], t + 5000)};
    while (page.size() < q::message_page_size - 1)
        page.push_back(alices("m" + std::to_string(page.size() + 1), talk->copies[page.size() + 1],
                              t + 6000 + static_cast<std::int64_t>(page.size())));
    auto late = from_bob("late", talk->copies[0]);
    late.sent_at = t + 200'000;
    page.push_back(late);
    q::AppState s = talk->alice;
    q::open_conversation_view(s, {"d1", "direct", "u-bob", "Bob"});
    q::testing::settle(s, q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{page, "d1", {}}}));
    ASSERT_EQ(s.conversations.messages.size(), q::message_page_size);
    ASSERT_EQ(s.conversations.messages.front().body, "late");

    const auto asked = q::update::reduce(s, q::MessagesMsg{msg::LoadOlderMessages{}});
    const auto calls = jobs_of<q::job::Call<q::MessageTask>>(asked);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].value, std::to_string(t + 5000));
    auto between = alices("m0", "between the two times", t + 3000);
    between.encrypted = false;
    q::testing::settle(s, q::update::reduce(s, q::MessagesMsg{msg::OlderMessagesLoaded{"d1", t + 5000, std::vector{between}}}));
    std::vector<std::string> shown;
    for (const auto& m : s.conversations.messages | std::views::take(4)) shown.push_back(m.body);
    EXPECT_EQ(shown, (std::vector<std::string>{"between the two times", "late", "answer", "more"}));
    EXPECT_EQ(s.conversations.messages.size(), q::message_page_size + 1);
}

namespace {

// The backend's answer to a look-up of Bob, giving `public_key` as the key he published.
// The friends list read again, Bob's row with `public_key`.
q::Effect friends_read_with_bob(q::AppState& s, std::string public_key) {
    auto friends = s.friends.friends;
    friends[0].public_key = std::move(public_key);
    return q::update::reduce(s, q::ResultMsg{msg::FriendsLoaded{std::move(friends)}});
}

}  // namespace

TEST(DirectHistory, TheHistoryCopyGoesToTheBackendOnlyEncryptedAndOnlyWhenStored) {
    PrivateHome home;
    auto talk = alice_talking_to_bob();
    ASSERT_TRUE(talk);
    q::AppState& s = *talk;

    // The copy is encrypted by a job, whose result stores it; the composer is free meanwhile.
    const auto plain = jobs_of<q::job::SendHistoryCopy>(q::testing::settle(s, q::update::history_copy_effect(s, "hello", std::nullopt)));
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_TRUE(q::crypto::is_direct_ciphertext(plain[0].body));
    EXPECT_FALSE(plain[0].attachment);
    EXPECT_EQ(s.conversations.outbox_in_flight, plain[0].copy_id);
    EXPECT_FALSE(s.conversations.sending);

    // An image travels encrypted, under the name its type gives: behind the copy on its way,
    // once that one is stored.
    const std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_TRUE(jobs_of<q::job::SendHistoryCopy>(
                    q::testing::settle(s, q::update::history_copy_effect(s, "look", q::ComposerAttachment{png, "image/png"})))
                    .empty());
    const auto with_image = jobs_of<q::job::SendHistoryCopy>(
        q::testing::settle(s, q::update::reduce(s, q::MessagesMsg{msg::HistoryCopySent{plain[0].copy_id, std::nullopt}})));
    ASSERT_EQ(with_image.size(), 1u);
    ASSERT_TRUE(with_image[0].attachment);
    EXPECT_EQ(with_image[0].attachment->file_name, "attachment.png");
    EXPECT_NE(with_image[0].attachment->bytes, png);
    q::testing::settle(s, q::update::reduce(s, q::MessagesMsg{msg::HistoryCopySent{with_image[0].copy_id, std::nullopt}}));
    EXPECT_TRUE(s.conversations.outbox.empty());

    // History off for the account or the conversation: live only, nothing stored.
    s.conversations.conversation_store = false;
    EXPECT_TRUE(q::update::history_copy_effect(s, "hello", std::nullopt).is_none());
    s.conversations.conversation_store = true;
    s.connection.session->store_chat_history = false;
    EXPECT_TRUE(q::update::history_copy_effect(s, "hello", std::nullopt).is_none());

    // A peer listed without a published key has the friends list read once at once (a presence
    // look-up gives no key), for one published since; the list brings none: said, nothing sent.
    s.connection.session->store_chat_history = true;
    const std::string bobs_key = std::exchange(s.friends.friends[0].public_key, {});
    const auto asks = s.friends.list_asks;
    const auto asked = q::testing::settle(s, q::update::history_copy_effect(s, "hello", std::nullopt));
    EXPECT_TRUE(jobs_of<q::job::SendHistoryCopy>(asked).empty());
    EXPECT_EQ(s.friends.list_asks, asks + 1);
    EXPECT_FALSE(q::status::chat_text(s));
    EXPECT_TRUE(jobs_of<q::job::SendHistoryCopy>(q::testing::settle(s, friends_read_with_bob(s, ""))).empty());
    EXPECT_EQ(q::status::chat_text(s), "Delivered live only: no copy was saved on the server, because the other side has no "
                                       "encryption key there yet (they need to open Quorvane once).");
    EXPECT_TRUE(s.conversations.outbox.empty());
    EXPECT_FALSE(s.conversations.outbox_in_flight);

    // One who published a key since the friends list was read: the list read again brings it,
    // and the copy goes sealed for it.
    const auto waiting = q::testing::settle(s, q::update::history_copy_effect(s, "later", std::nullopt));
    EXPECT_TRUE(jobs_of<q::job::SendHistoryCopy>(waiting).empty());
    EXPECT_EQ(s.friends.list_asks, asks + 2);
    const auto sealed = jobs_of<q::job::SendHistoryCopy>(q::testing::settle(s, friends_read_with_bob(s, bobs_key)));
    ASSERT_EQ(sealed.size(), 1u);
    EXPECT_TRUE(q::crypto::is_direct_ciphertext(sealed[0].body));
    EXPECT_EQ(s.friends.friends[0].public_key, bobs_key);
    EXPECT_EQ(s.conversations.outbox_in_flight, sealed[0].copy_id);
}

// Copies go one at a time, oldest first. One the backend did not take stays in its place, on disk
// too, with a plain line; the copies behind it wait for the back-off, and the next try is that
// same copy again. A copy that cannot be sealed on such a try stays too.
TEST(DirectHistory, ACopyNotTakenStaysInItsPlaceAndIsTriedAgainFirst) {
    PrivateHome home;
    auto talk = alice_talking_to_bob();
    ASSERT_TRUE(talk);
    q::AppState& s = *talk;
    const auto dir = q::platform::app_data_folder();
    const std::string bob_key = s.friends.friends[0].public_key;
    const auto copies = [&](q::Effect e) { return jobs_of<q::job::SendHistoryCopy>(q::testing::settle(s, std::move(e))); };
    const auto answer = [&](const std::string& id, std::optional<q::client::Failure> error) {
        return q::update::reduce(s, q::MessagesMsg{msg::HistoryCopySent{id, std::move(error)}});
    };
    const auto on_disk = [&] {
        std::vector<std::string> texts;
        for (const auto& e : q::crypto::load_outbox(dir, "u-alice").entries) texts.push_back(e.text);
        return texts;
    };

    const auto one = copies(q::update::history_copy_effect(s, "one", std::nullopt));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(copies(q::update::history_copy_effect(s, "two", std::nullopt)).empty());
    EXPECT_TRUE(copies(answer(one[0].copy_id, refused(503, "unavailable"))).empty());
    EXPECT_EQ(q::status::chat_text(s), "Saved here; the server did not take it yet \u2014 it is tried again");
    EXPECT_TRUE(s.conversations.outbox_waiting);
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"one", "two"}));
    // A later message waits behind it; a late answer to a copy not on its way changes nothing.
    EXPECT_TRUE(copies(q::update::history_copy_effect(s, "three", std::nullopt)).empty());
    EXPECT_TRUE(copies(answer(one[0].copy_id, std::nullopt)).empty());
    std::vector<std::string> ids;
    for (const auto& e : s.conversations.outbox) ids.push_back(e.id);
    EXPECT_EQ(ids.size(), 3u);

    // Tried again: the same copy first; unsealable this time (the friends list read again, with no key),
    // it still stays.
    s.friends.friends[0].public_key.clear();
    EXPECT_TRUE(copies(q::update::reduce(s, q::MessagesMsg{msg::RetryOutbox{}})).empty());
    EXPECT_TRUE(copies(friends_read_with_bob(s, "")).empty());
    EXPECT_TRUE(s.conversations.outbox_waiting);
    EXPECT_EQ(on_disk(), (std::vector<std::string>{"one", "two", "three"}));
    s.friends.friends[0].public_key = bob_key;
    const auto again = copies(q::update::reduce(s, q::MessagesMsg{msg::RetryOutbox{}}));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].copy_id, one[0].copy_id);
    // Taken: the next follows, in order, until none is left.
    std::vector<std::string> order{again[0].copy_id};
    for (auto next = copies(answer(again[0].copy_id, std::nullopt)); !next.empty();
         next = copies(answer(next[0].copy_id, std::nullopt)))
        order.push_back(next[0].copy_id);
    EXPECT_EQ(order, ids);
    EXPECT_FALSE(q::status::chat_text(s));  // nothing is left to say
    EXPECT_TRUE(on_disk().empty());
    EXPECT_TRUE(s.conversations.outbox.empty());
    EXPECT_FALSE(s.conversations.outbox_waiting);
}

TEST(GroupKeyResults, TheOpenConversationSaysItWaitsOrWhyItHasNoKey) {
    PrivateHome home;
    struct Case {
        const char* kind;
        msg::GroupKeyFailed failed;
        std::optional<std::string> shown;
    };
    const std::string waiting = "Waiting for this chat's key \u2014 a member who has it shares it when they are online";
    using F = q::crypto::GroupKeyFailure;
    constexpr auto awaits = F::Kind::AwaitsAMember;
    const Case cases[] = {
        {"group", {"Group key publish failed"}, "Group encryption: Group key publish failed"},
        {"channel", {"Identity for group crypto: unreadable"}, "Group encryption: Identity for group crypto: unreadable"},
        {"voice", {"Security key changed"}, "Group encryption: Security key changed"},
        // Waited for by its kind, whatever its words.
        {"channel", {F{std::string(q::crypto::package_missing), awaits}}, waiting},
        {"group", {F{std::string(q::crypto::package_stale), awaits}}, waiting},
        {"voice", {F{"any words", awaits}}, waiting},
        {"direct", {"Group key publish failed"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string& error = c.failed.failure.text;
        q::AppState s = signed_in();
        s.conversations.selected_conversation_id = "g";
        s.conversations.selected_conversation_kind = c.kind;
        q::update::reduce(s, q::CryptoMsg{c.failed});
        EXPECT_EQ(q::status::chat_text(s), c.shown) << c.kind << ": " << error;
        // A failure that reaches a conversation whose key is held belongs to another one.
        s.conversations.chat_line.reset();
        s.crypto.group_keys.emplace();
        s.crypto.group_keys->keys["g"] = {1, q::crypto::random_array<32>()};
        q::update::reduce(s, q::CryptoMsg{c.failed});
        EXPECT_FALSE(q::status::chat_text(s)) << c.kind << ": " << error;
    }
}

TEST(GroupKeyResults, TheOpenGroupShowsAFailureAndReadsItsPageWhenTheKeyComes) {
    PrivateHome home;
    q::AppState s = signed_in();
    s.conversations.selected_conversation_id = "g";
    s.conversations.selected_conversation_kind = "group";
    q::update::reduce(s, q::CryptoMsg{msg::GroupKeyFailed{"Group key publish failed"}});
    EXPECT_EQ(q::status::chat_text(s), "Group encryption: Group key publish failed");
    // A call of the key's exchange that failed says its failure's words by kind.
    q::client::Failure unreached{q::client::Failure::Kind::Network, "request failed: connect: Connection refused"};
    unreached.cause = q::client::Failure::Cause::Unreached;
    q::update::reduce(s, q::CryptoMsg{msg::GroupKeyFailed{q::crypto::GroupKeyFailure{unreached}}});
    EXPECT_EQ(q::status::chat_text(s), "Group encryption: Network error \u2014 check your connection and try again");
    q::update::reduce(s, q::CryptoMsg{msg::GroupKeyFailed{q::crypto::GroupKeyFailure{refused(403, "Not a member")}}});
    EXPECT_EQ(q::status::chat_text(s), "Group encryption: Not a member");

    // A page that came before the key reads once the key is there.
    const auto key = q::crypto::random_array<32>();
    q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{sealed_in_g(key, "at last")}, "g", {}}});
    EXPECT_EQ(s.conversations.messages[0].body, "Unable to decrypt");
    s.conversations.chat_line = q::ChatLine{q::ChatCause::WaitingForKey};
    q::update::reduce(s, q::CryptoMsg{msg::GroupKeyReady{"g", key, 1}});
    EXPECT_EQ(s.conversations.messages[0].body, "at last");
    EXPECT_FALSE(q::status::chat_text(s));
}

// A group opened at sign-in before the account's public key reached the backend waits for a key
// none could seal for this device yet. Once the key is published it asks again at once, not only
// when its wait comes round or a frame happens to tell of a change; a direct chat asks nothing.
TEST(GroupKeyResults, TheOwnKeyPublishedHasAWaitingGroupAskForItsKeyAgain) {
    PrivateHome home;
    q::AppState s = signed_in();
    const msg::GroupKeyFailed awaits{q::crypto::GroupKeyFailure{std::string(q::crypto::no_public_keys),
                                                                q::crypto::GroupKeyFailure::Kind::AwaitsAMember}};
    q::open_conversation_view(s, {"g", "group", std::nullopt, "Crew"});
    q::update::reduce(s, q::CryptoMsg{awaits});
    ASSERT_TRUE(s.conversations.chat_line);
    auto e = q::update::reduce(s, q::ConnectionMsg{msg::PublicKeyPublished{}});
    EXPECT_TRUE(s.crypto.key_published);
    EXPECT_EQ(jobs_of<q::job::EnsureGroupKey>(e).size(), 1u);

    // Published while the ask is on its way: that ask may have been answered before the key was
    // there, so its wait asks once more at once, and only once.
    q::AppState t = signed_in();
    q::open_conversation_view(t, {"g", "group", std::nullopt, "Crew"});
    EXPECT_TRUE(jobs_of<q::job::EnsureGroupKey>(q::update::reduce(t, q::ConnectionMsg{msg::PublicKeyPublished{}})).empty());
    EXPECT_EQ(jobs_of<q::job::EnsureGroupKey>(q::update::reduce(t, q::CryptoMsg{awaits})).size(), 1u);
    EXPECT_TRUE(jobs_of<q::job::EnsureGroupKey>(q::update::reduce(t, q::CryptoMsg{awaits})).empty());

    q::open_conversation_view(s, {"d", "direct", std::string("u-bo"), "Bo"});
    e = q::update::reduce(s, q::ConnectionMsg{msg::PublicKeyPublished{}});
    EXPECT_TRUE(jobs_of<q::job::EnsureGroupKey>(e).empty());
}

// Right after sign-in the vault (and with it the group keys held) is still being loaded by its
// job: a group page that comes meanwhile waits for it instead of showing its messages as
// unreadable, then reads with the key the vault held.
TEST(GroupKeyResults, APageThatComesBeforeTheVaultWaitsForItsKeys) {
    PrivateHome home;
    q::AppState s = signed_in();
    s.crypto.vault_loaded = false;
    const auto key = q::crypto::random_array<32>();
    auto held = q::crypto::load_group_key_store(s.local.data_dir, "me");
    ASSERT_TRUE(held.put("g", 1, key));
    q::open_conversation_view(s, {"g", "group", std::nullopt, "Crew"});
    q::update::reduce(s, q::ResultMsg{msg::MessagesLoaded{{sealed_in_g(key, "held")}, "g", {}}});
    EXPECT_TRUE(s.conversations.messages.empty());
    EXPECT_TRUE(s.conversations.messages_loading);

    const auto loaded = q::testing::run_store_jobs(q::Effect::task(q::CryptoJob{q::job::UnlockVault{s.local, "me"}}));
    ASSERT_EQ(loaded.size(), 1u);
    const auto e = q::update::reduce(s, loaded[0]);
    ASSERT_EQ(s.conversations.messages.size(), 1u);
    EXPECT_EQ(s.conversations.messages[0].body, "held");
    EXPECT_FALSE(s.conversations.messages_loading);
    EXPECT_TRUE(jobs_of<q::job::EnsureGroupKey>(e).empty());  // the key is held: nothing to ask
}
