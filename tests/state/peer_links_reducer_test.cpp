// The live links' reducer steps on their own: what reaches a link's command channel, and what the
// state shows. Links themselves meet in peer_road_test and in the link's own tests.
#include <gtest/gtest.h>

#include <functional>

#include <filesystem>

#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/trust_store.hpp"
#include "net/client/client.hpp"
#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"
#include "state/status_lines.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/outbox.hpp"
#include "state/update/peer_handlers.hpp"
#include "rt/subscriptions/subscription_set.hpp"
#include "state/update/reduce.hpp"
#include "store_jobs.hpp"
#include "util/private_home.hpp"
#include "records/rules/presence.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace peer = quorvane::peer;

namespace {

// A link's command channel whose receiving end the test holds.
struct FakeLinkEnd {
    std::pair<peer::PeerLinkHandle, q::runtime::Receiver<peer::PeerCommand>> channel =
        q::runtime::make_channel<peer::PeerCommand>();
    std::vector<peer::PeerCommand> taken() {
        std::vector<peer::PeerCommand> out;
        while (auto c = channel.second.try_recv()) out.push_back(std::move(*c));
        return out;
    }
};

struct Signed {
    PrivateHome home;
    q::runtime::Runtime rt{1};
    q::AppState s;
    Signed() {
        s.now.wall_ms = 1'767'000'000'000;  // the steps' time, as the loop stamps it
        s.local.data_dir = home.data_dir();
        s.connection.client = std::make_shared<q::client::ApiClient>(rt.executor(), "http://127.0.0.1:1");
        q::api::AuthSession session;
        session.token = "tok";
        session.user_id = "u1";
        session.display_name = "Me";
        session.username = "me";
        s.connection.session = session;
        q::api::Friend f;
        f.user_id = "p1";
        f.display_name = "Pat";
        f.presence = "online";  // the link's own states are what these cases read
        s.friends.friends = {f};
        q::api::Conversation d;
        d.conversation_id = "c1";
        d.kind = "direct";
        d.peer_user_id = "p1";
        s.conversations.conversations = {d};
    }
    q::Effect step(q::PeerMsg m) { return q::update::reduce(s, q::StateMsg{std::move(m)}); }
    q::Effect event(std::string peer_id, peer::PeerEvent e) { return step(msg::PeerLinkEvent{std::move(peer_id), std::move(e)}); }
    void open(const std::string& peer_id) {
        s.conversations.selected_conversation_id = "c1";
        s.conversations.selected_conversation_kind = "direct";
        s.conversations.selected_peer_user_id = peer_id;
    }
};

q::client::Failure refused(unsigned status, std::string message) {
    return {q::client::refusal_kind(status), std::to_string(status) + ": " + message, status, message};
}

// A publication's fault as the task makes it: the backend call's failure, its text for the log.
peer::LinkFault backend_fault(peer::LinkFailure failure, q::client::Failure backend) {
    std::string text = backend.text;
    return {failure, std::move(text), {}, std::move(backend)};
}

// The backend's refusal of the invite is said by the failure's kind, both while the link tries
// again and once it gave up on it; the fault reaches the link whole.
TEST(PeerLinksReducer, ARefusedPublicationIsSaidByTheFailure) {
    const std::string shown = "Could not offer the link: The server is not available right now \u2014 try again later";
    const peer::LinkFault fault = backend_fault(peer::LinkFailure::Refused, refused(503, "<html>Bad gateway</html>"));
    Signed t;
    t.open("p1");
    FakeLinkEnd end;
    t.step(msg::PeerLinkStarted{"p1", end.channel.first});
    t.step(msg::InvitePublished{"p1", std::unexpected(fault)});
    EXPECT_EQ(q::status::link_text(t.s, "p1"), shown);
    const auto to_link = end.taken();
    ASSERT_EQ(to_link.size(), 1u);
    EXPECT_EQ(std::get<peer::cmd::InvitePublishFailed>(to_link[0]).fault, fault);
    t.event("p1", peer::ev::Error{fault});
    EXPECT_EQ(q::status::link_text(t.s, "p1"), shown);
    EXPECT_EQ(q::status::chat_text(t.s), shown);
}

TEST(PeerLinksReducer, InvitesAndPublicationOutcomesWaitForTheLink) {
    Signed t;
    t.s.conversations.pending_peer_invites.clear();
    q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::PeerInviteLoaded{"p1", "ts1:first"}}});
    q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::PeerInviteLoaded{"p1", "ts1:second"}}});
    t.step(msg::InvitePublished{"p2", std::unexpected(peer::LinkFault{peer::LinkFailure::Refused, "refused"})});
    EXPECT_EQ(q::status::link_text(t.s, "p2"), "Could not offer the link: refused");

    FakeLinkEnd one, two;
    t.step(msg::PeerLinkStarted{"p1", one.channel.first});
    t.step(msg::PeerLinkStarted{"p2", two.channel.first});
    auto to_one = one.taken();
    ASSERT_EQ(to_one.size(), 1u);
    EXPECT_EQ(std::get<peer::cmd::DeliverInvite>(to_one[0]).invite, "ts1:second");
    auto to_two = two.taken();
    ASSERT_EQ(to_two.size(), 1u);
    EXPECT_EQ(std::get<peer::cmd::InvitePublishFailed>(to_two[0]).fault.detail, "refused");
    EXPECT_TRUE(t.s.conversations.pending_peer_invites.empty());
    EXPECT_TRUE(t.s.peer.pending_publish_results.empty());

    // With the link running, both go straight to it.
    q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::PeerInviteLoaded{"p1", "ts1:third"}}});
    t.step(msg::InvitePublished{"p1", {}});
    to_one = one.taken();
    ASSERT_EQ(to_one.size(), 2u);
    EXPECT_EQ(std::get<peer::cmd::DeliverInvite>(to_one[0]).invite, "ts1:third");
    EXPECT_TRUE(std::holds_alternative<peer::cmd::InvitePublished>(to_one[1]));
    EXPECT_EQ(q::status::link_text(t.s, "p1"), "Waiting for the other side to connect…");
}

// The offers among an effect's jobs: "{peer} {conversation} {invite}" for each publication, and
// "{peer} not published: {why}" for each outcome sent back to a link.
std::vector<std::string> offers(const q::Effect& effect) {
    std::vector<std::string> out;
    if (const auto* list = std::get_if<std::vector<q::Effect>>(&effect.kind)) {
        for (const auto& e : *list)
            for (auto& line : offers(e)) out.push_back(std::move(line));
        return out;
    }
    const auto* box = std::get_if<q::JobBox>(&effect.kind);
    if (!box) return out;
    if (const auto* emit = std::get_if<q::job::Emit>(&**box)) {
        const auto* area = std::get_if<q::PeerMsg>(&*emit->msg);
        const auto* published = area ? std::get_if<msg::InvitePublished>(area) : nullptr;
        if (published && !published->result) out.push_back(published->peer_user_id + " not published: " + published->result.error().detail);
    } else if (const auto* job = std::get_if<q::ConversationJob>(&**box)) {
        const auto* call = std::get_if<q::job::Call<q::ConversationTask>>(job);
        if (call && call->task == q::ConversationTask::PublishInvite)
            out.push_back(call->target_id + " " + *call->args.at("conversationId").as_string() + " " +
                          *call->args.at("invitePayload").as_string());
    }
    return out;
}

TEST(PeerLinksReducer, AnInviteIsPublishedWithTheDirectConversationOnly) {
    Signed t;
    auto effect = t.event("p1", peer::ev::InviteReady{"ts1:abc", 1'700'000'000'000});
    EXPECT_EQ(q::status::link_text(t.s, "p1"), "Offering the link to the other side…");
    const auto& job = std::get<q::ConversationJob>(*std::get<q::JobBox>(effect.kind));
    const auto& publish = std::get<q::job::Call<q::ConversationTask>>(job);
    EXPECT_EQ(publish.task, q::ConversationTask::PublishInvite);
    EXPECT_EQ(publish.target_id, "p1");  // the result names the peer
    EXPECT_EQ(publish.args, (q::api::BackendObject{{"sessionToken", publish.args.at("sessionToken")},
                                                   {"conversationId", "c1"},
                                                   {"invitePayload", "ts1:abc"},
                                                   {"expiresAt", 1.7e12}}));

    // No direct conversation with the peer yet: the invite waits for the conversation list,
    // and the header keeps saying the link is being offered.
    const std::uint64_t later = 4'000'000'000'000;  // an invite still valid when the list comes
    EXPECT_TRUE(t.event("p9", peer::ev::InviteReady{"ts1:later", later}).is_none());
    EXPECT_TRUE(t.event("p8", peer::ev::InviteReady{"ts1:stale", 1}).is_none());
    EXPECT_EQ(q::status::link_text(t.s, "p9"), "Offering the link to the other side…");
    EXPECT_FALSE(t.s.peer.pending_publish_results.contains("p9"));
    // A list without them keeps both waiting.
    auto list = t.s.conversations.conversations;
    EXPECT_EQ(offers(q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::ConversationsLoaded{list}}})),
              std::vector<std::string>{});
    EXPECT_EQ(t.s.peer.invites_awaiting_chat.size(), 2u);
    // With them: the valid one is published there; the expired one goes back to its link as not
    // published, so the link makes another.
    for (const auto& [peer_id, conversation_id] : {std::pair{"p9", "c9"}, std::pair{"p8", "c8"}}) {
        q::api::Conversation d;
        d.conversation_id = conversation_id;
        d.kind = "direct";
        d.peer_user_id = peer_id;
        list.push_back(d);
    }
    const auto arrived = q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::ConversationsLoaded{list}}});
    EXPECT_TRUE(t.s.peer.invites_awaiting_chat.empty());
    EXPECT_EQ(offers(arrived), (std::vector<std::string>{
                                   "p8 not published: the offer expired before this chat reached the server", "p9 c9 ts1:later"}));
}

TEST(PeerLinksReducer, AWaitingInviteGoesWithItsLink) {
    Signed t;
    t.event("p9", peer::ev::InviteReady{"ts1:old", 4'000'000'000'000});
    t.event("p9", peer::ev::Closed{});
    EXPECT_FALSE(t.s.peer.invites_awaiting_chat.contains("p9"));
    t.event("p9", peer::ev::InviteReady{"ts1:older", 4'000'000'000'000});
    FakeLinkEnd next;
    t.step(msg::PeerLinkStarted{"p9", next.channel.first});  // a new link makes its own invite
    EXPECT_FALSE(t.s.peer.invites_awaiting_chat.contains("p9"));
}

// Each kind of failure reads as a plain text, never in the transport's words; a dropped
// connection is named only while the backend says the friend is there, and a backend that could
// not be reached is the server's trouble. A step that failed says its failure.
TEST(PeerLinksReducer, FailuresReadAsWhatIsKnown) {
    const std::string dropped =
        "The connection to the other side dropped (this happens on mobile data, VPNs and strict Wi-Fi)";
    using F = peer::LinkFailure;
    const struct {
        F failure;
        const char* presence;  // the backend's word of the friend
        std::string shown;
    } cases[] = {
        {F::KeyChanged, "online", "Security key changed"},
        {F::OfferUnreadable, "online", "The other side's offer could not be read"},
        {F::SetupFailed, "online", "Could not set up the secure link"},
        {F::Dropped, "online", dropped},
        {F::Dropped, "offline", "Waiting for Pat\u2026"},
        {F::Dropped, "invisible", "Waiting for Pat\u2026"},
        {F::OwnKey, "online", "Key for secure links: the key file for secure links is damaged"},
        {F::ServerUnreachable, "online", "Reconnecting to the server\u2026"},
        {F::Refused, "online", "Could not offer the link: the key file for secure links is damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.failure));
        SCOPED_TRACE(c.presence);
        Signed t;
        t.open("p1");
        t.s.friends.friends.front().presence = c.presence;
        const peer::LinkFault fault{c.failure, "the key file for secure links is damaged"};
        t.event("p1", peer::ev::Status{peer::LinkStep::TryFailed, 1, 8, fault});
        EXPECT_EQ(q::status::link_text(t.s, "p1"), c.shown);
        t.event("p1", peer::ev::Error{fault});
        EXPECT_EQ(q::status::link_text(t.s, "p1"), c.shown);
        EXPECT_EQ(q::status::chat_text(t.s), c.shown);
        EXPECT_EQ(q::status::link_pill(t.s), c.shown);
    }
}

// The steps of a setup read in their own words, with their numbers; a publication the backend
// could not be asked for is the server's.
TEST(PeerLinksReducer, StepsReadWithTheirNumbers) {
    using S = peer::LinkStep;
    const struct {
        peer::ev::Status step;
        const char* shown;
    } cases[] = {
        {{S::SettingUp}, "Setting up a secure link\u2026"},
        {{S::Retrying, 2, 8}, "Trying the secure link again (2 of 8)\u2026"},
        {{S::Connecting, 1}, "Connecting to the other side\u2026"},
        {{S::Connecting, 3}, "Connecting to the other side (try 3)\u2026"},
        {{S::OfferFailed, 1, 8, {peer::LinkFailure::Refused, "refused"}}, "Could not offer the link: refused"},
        {{S::OfferFailed, 1, 8, {peer::LinkFailure::ServerUnreachable, "request failed: eof"}},
         "Reconnecting to the server\u2026"},
        // A publication the backend refused says the failure by its kind, never its text.
        {{S::OfferFailed, 1, 8, backend_fault(peer::LinkFailure::Refused, refused(409, "  Invite taken "))},
         "Could not offer the link: Invite taken"},
        {{S::OfferFailed, 1, 8, backend_fault(peer::LinkFailure::Refused, refused(503, "Service Unavailable"))},
         "Could not offer the link: The server is not available right now \u2014 try again later"},
        {{S::OfferFailed, 1, 8, backend_fault(peer::LinkFailure::Refused, q::client::Failure{q::client::Failure::Kind::BadReply, "bad json: [1"})},
         "Could not offer the link: The server sent a reply that could not be read"},
        {{S::OfferFailed, 1, 8, backend_fault(peer::LinkFailure::Refused, q::client::Failure{q::client::Failure::Kind::Local, "Null"})},
         "Could not offer the link: Null"},
        {{S::OfferFailed, 1, 8, backend_fault(peer::LinkFailure::ServerUnreachable, q::client::Failure{q::client::Failure::Kind::Network, "request failed: eof"})},
         "Reconnecting to the server\u2026"},
        {{S::PhotoTooLarge}, "Photo not sent: larger than 25 MiB"},
    };
    for (const auto& c : cases) {
        Signed t;
        t.open("p1");
        t.event("p1", c.step);
        EXPECT_EQ(q::status::link_text(t.s, "p1"), c.shown);
        // Steps are the warning line's; the error line is for what went wrong.
        EXPECT_FALSE(q::status::chat_text(t.s)) << c.shown;
        EXPECT_EQ(q::status::link_warning(t.s), c.shown);
    }
}

TEST(PeerLinksReducer, StatusThroughConnectionErrorAndClose) {
    Signed t;
    t.open("p1");
    t.s.conversations.chat_line = q::ChatLine{q::ChatCause::SendFailed, "old"};
    FakeLinkEnd end;
    t.step(msg::PeerLinkStarted{"p1", end.channel.first});
    t.event("p1", peer::ev::Connected{"🐶 🐱", "relay", "0123456789abcdef"});
    EXPECT_TRUE(t.s.peer.peer_link_up["p1"]);
    EXPECT_EQ(q::status::link_text(t.s, "p1"), "Secure channel ready");
    EXPECT_EQ(t.s.peer.peer_key_id["p1"], "0123456789abcdef");
    EXPECT_EQ(t.s.peer.peer_key_state["p1"].trust, q::crypto::PeerTrust::NotVerified);
    EXPECT_FALSE(q::status::chat_text(t.s));

    // Closed after being ready: the status says closed, so a send fails with that text.
    t.event("p1", peer::ev::Closed{});
    EXPECT_FALSE(t.s.peer.peer_link_up["p1"]);
    EXPECT_EQ(q::status::link_text(t.s, "p1"), "Secure channel closed");
    EXPECT_FALSE(t.s.peer.peer_links.contains("p1"));
    t.s.conversations.composer_text = "hi";
    q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
    EXPECT_EQ(q::status::chat_text(t.s), "Secure channel closed");

    // An error and then the close: the error stays.
    FakeLinkEnd again;
    t.step(msg::PeerLinkStarted{"p1", again.channel.first});
    t.event("p1", peer::ev::Connected{"x", "relay", "unknown"});
    t.event("p1", peer::ev::Error{{peer::LinkFailure::SetupFailed, "photo recv: unexpected during photo: Ping"}});
    EXPECT_EQ(q::status::chat_text(t.s), "Could not set up the secure link");
    t.event("p1", peer::ev::Closed{});
    EXPECT_EQ(q::status::link_text(t.s, "p1"), "Could not set up the secure link");
}

// The session under a link ended: the link cannot tell the peer's leave from the relay's or the
// network's, so the line waits for the peer by name until the backend's presence says they left,
// by the name the friends list or the direct conversation gives them; it is the server's only
// while the server link is down. The transport's text stays out.
TEST(PeerLinksReducer, AnEndedSessionWaitsForThePeerUntilTheBackendSaysTheyLeft) {
    const auto presence = [](q::AppState& s, const char* p) { s.friends.friends.front().presence = p; };
    const auto reported_offline = [](q::AppState& s) {
        auto friends = s.friends.friends;
        friends.front().presence = "offline";
        q::update::reduce(s, q::StateMsg{q::ResultMsg{msg::FriendsLoaded{friends}}});
    };
    const auto server_lost = [](q::AppState& s) {
        q::update::reduce(s, q::StateMsg{q::ConnectionMsg{msg::LinkChanged{false}}});
    };
    const auto server_back = [](q::AppState& s) {
        q::update::reduce(s, q::StateMsg{q::ConnectionMsg{msg::LinkChanged{true}}});
    };
    FakeLinkEnd next;  // the link the client starts again meanwhile
    struct Case {
        const char* name;
        std::function<void(q::AppState&)> before;  // the world when the session ends
        std::function<void(q::AppState&)> after;   // what the backend says next
        const char* at_end;
        const char* shown;
        bool line_kept = true;  // the line above the composer says it too (a return clears it)
    } cases[] = {
        {"the backend still lists the peer online", [&](q::AppState& s) { presence(s, "online"); },
         [](q::AppState&) {}, "Waiting for Pat\u2026", "Waiting for Pat\u2026"},
        {"the backend reports the peer offline later", [&](q::AppState& s) { presence(s, "online"); }, reported_offline,
         "Waiting for Pat\u2026", "Pat went offline"},
        {"the server link is down meanwhile", [&](q::AppState& s) { presence(s, "online"); },
         server_lost, "Waiting for Pat\u2026", "Reconnecting to the server\u2026"},
        {"the server link went down first", [&](q::AppState& s) {
             presence(s, "online");
             server_lost(s);
         }, [](q::AppState&) {}, "Reconnecting to the server\u2026", "Reconnecting to the server\u2026"},
        {"the backend reports it while a new link waits for the peer", [&](q::AppState& s) { presence(s, "online"); },
         [&](q::AppState& s) {
             q::update::reduce(s, q::StateMsg{q::PeerMsg{msg::PeerLinkStarted{"p1", next.channel.first}}});
             q::update::reduce(s, q::StateMsg{q::PeerMsg{msg::PeerLinkEvent{"p1", peer::ev::Status{peer::LinkStep::Preparing}}}});
             q::update::reduce(s, q::StateMsg{q::PeerMsg{msg::InvitePublished{"p1", {}}}});
             reported_offline(s);
         },
         "Waiting for Pat\u2026", "Pat went offline"},
        // An outage that cut this client cut the peer's too: the backend counts them gone until
        // they are back, which takes up to their reconnect wait after this side's return.
        {"the backend reports it while the server link is down", [&](q::AppState& s) { presence(s, "online"); },
         [&](q::AppState& s) {
             server_lost(s);
             reported_offline(s);
         },
         "Waiting for Pat\u2026", "Reconnecting to the server\u2026"},
        {"the backend reports it just after the server link's return", [&](q::AppState& s) {
             presence(s, "online");
             server_lost(s);
         }, [&](q::AppState& s) {
             server_back(s);
             s.now.mono += q::update::shared_outage_settling - std::chrono::seconds(1);
             reported_offline(s);
         },
         "Reconnecting to the server\u2026", "Waiting for Pat\u2026", false},
        {"the backend reports it once the return has settled", [&](q::AppState& s) {
             presence(s, "online");
             server_lost(s);
         }, [&](q::AppState& s) {
             server_back(s);
             s.now.mono += q::update::shared_outage_settling;
             reported_offline(s);
         },
         "Reconnecting to the server\u2026", "Pat went offline"},
        // A friend who really left in the settling time is said gone by the first list after it.
        {"the backend still reports it once the return has settled", [&](q::AppState& s) {
             presence(s, "online");
             server_lost(s);
         }, [&](q::AppState& s) {
             server_back(s);
             s.now.mono += q::update::shared_outage_settling - std::chrono::seconds(1);
             reported_offline(s);
             s.now.mono += std::chrono::seconds(1);
             reported_offline(s);
         },
         "Reconnecting to the server\u2026", "Pat went offline"},
        {"the backend reported it already", [&](q::AppState& s) { presence(s, "offline"); }, [](q::AppState&) {},
         "Pat went offline", "Pat went offline"},
        {"named by the direct conversation", [&](q::AppState& s) {
             presence(s, "offline");
             s.friends.friends.front().display_name.clear();
             s.conversations.conversations.front().title = "pat.k";
         }, [](q::AppState&) {}, "pat.k went offline", "pat.k went offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Signed t;
        t.open("p1");
        c.before(t.s);
        FakeLinkEnd end;
        t.step(msg::PeerLinkStarted{"p1", end.channel.first});
        t.event("p1", peer::ev::Connected{"x", "relay", "unknown"});
        t.event("p1", peer::ev::Error{{peer::LinkFailure::SessionEnded, "session closed: io error: unexpected end of file"}});
        EXPECT_EQ(q::status::link_text(t.s, "p1"), c.at_end);
        EXPECT_EQ(q::status::chat_text(t.s), c.at_end);
        t.event("p1", peer::ev::Closed{});
        c.after(t.s);
        EXPECT_EQ(q::status::link_text(t.s, "p1"), c.shown);
        if (c.line_kept) EXPECT_EQ(q::status::chat_text(t.s), c.shown);
        else EXPECT_FALSE(q::status::chat_text(t.s));
    }
}

// A verified peer's link that meets another key is ended at once: it carries nothing, the status
// and the composer say why, and the close that follows does not hide it.
TEST(PeerLinksReducer, ALinkWithAnotherKeyThanTheVerifiedOneIsRefused) {
    Signed t;
    t.open("p1");
    t.s.crypto.verified_peers.entries["p1"] = {"ffffffffffffffff", 1};
    for (const char* key : {"0123456789abcdef", "unknown"}) {
        FakeLinkEnd end;
        t.step(msg::PeerLinkStarted{"p1", end.channel.first});
        t.event("p1", peer::ev::Connected{"🐶 🐱", "relay", key});
        EXPECT_FALSE(t.s.peer.peer_link_up["p1"]) << key;
        EXPECT_FALSE(t.s.peer.peer_links.contains("p1")) << key;
        EXPECT_EQ(t.s.peer.peer_key_state["p1"], (q::crypto::PeerStatus{q::crypto::PeerTrust::Changed, "ffffffffffffffff"}));
        EXPECT_EQ(q::status::link_text(t.s, "p1"), "Security key changed");
        EXPECT_EQ(q::status::chat_text(t.s), "Security key changed");
        const auto sent = end.taken();
        ASSERT_EQ(sent.size(), 1u) << key;
        EXPECT_TRUE(std::holds_alternative<peer::cmd::Shutdown>(sent[0])) << key;
        // No safety code or key id of this session is left to "verify".
        EXPECT_FALSE(t.s.peer.peer_emoji_fingerprint.contains("p1"));
        EXPECT_FALSE(t.s.peer.peer_key_id.contains("p1"));
        EXPECT_EQ(t.s.crypto.verified_peers.entries["p1"].fingerprint, "ffffffffffffffff");
        t.event("p1", peer::ev::Closed{});
        EXPECT_EQ(q::status::link_text(t.s, "p1"), "Security key changed");
    }
    // Nothing goes live while the key shows as changed, not even the clear request.
    FakeLinkEnd late;
    t.step(msg::PeerLinkStarted{"p1", late.channel.first});
    t.s.peer.peer_link_up["p1"] = true;
    t.s.conversations.composer_text = "for p1";
    t.s.conversations.chat_line.reset();
    q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
    EXPECT_EQ(q::status::chat_text(t.s), "Security key changed");
    EXPECT_EQ(t.s.conversations.composer_text, "for p1");
    q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::ClearChat{}}});
    EXPECT_TRUE(late.taken().empty());

    // The backend hands out the verified key again: the key state clears for the next link.
    q::api::Friend f = t.s.friends.friends[0];
    f.presence = "online";  // an online friend keeps its link state through a delivery
    t.s.crypto.verified_peers.entries["p1"] = {q::crypto::key_fingerprint(std::string(44, 'A')), 1};
    f.public_key = std::string(44, 'A');
    q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::FriendsLoaded{{f}}}});
    EXPECT_FALSE(t.s.peer.peer_key_state.contains("p1"));
    // And another one again: the key shows as changed and the link ends. (The delivery above
    // brought the friend's first key: the link that ran without one was left to take it.)
    f.public_key = std::string(43, 'B') + "=";
    EXPECT_TRUE(late.taken().empty());
    t.s.peer.peer_links.insert_or_assign("p1", late.channel.first);
    q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::FriendsLoaded{{f}}}});
    EXPECT_EQ(t.s.peer.peer_key_state["p1"].trust, q::crypto::PeerTrust::Changed);
    EXPECT_FALSE(t.s.peer.peer_links.contains("p1"));
    const auto sent = late.taken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<peer::cmd::Shutdown>(sent[0]));
}

// A verified peer whose key changed is compared again when the user asks ("Re-verify"): a link
// with the new key runs, carrying nothing either way, and shows its code; "They don't match"
// keeps the lock, "They match" makes the new key the verified one and the link carries again.
TEST(PeerLinksReducer, AChangedKeyIsComparedBeforeTheLinkCarriesAnything) {
    Signed t;
    t.open("p1");
    t.s.connection.session->email_verified = true;
    t.s.crypto.verified_peers = q::crypto::VerifiedPeerStore::load(t.home.data_dir(), "u1");
    t.s.crypto.verified_peers.entries["p1"] = {"ffffffffffffffff", 1};
    q::api::Friend f = t.s.friends.friends[0];
    f.presence = "online";
    f.public_key = std::string(44, 'A');
    const std::string new_key = q::crypto::key_fingerprint(f.public_key);
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    const auto wants_link = [&] {
        for (const auto& sub : q::app::subscriptions(t.s, tx))
            if (sub.key.starts_with("tessaloy-session:p1")) return true;
        return false;
    };
    const auto reduce = [&](auto m) { return q::update::reduce(t.s, q::StateMsg{std::move(m)}); };
    reduce(q::ResultMsg{msg::FriendsLoaded{{f}}});
    EXPECT_EQ(t.s.peer.peer_key_state["p1"].trust, q::crypto::PeerTrust::Changed);
    EXPECT_FALSE(wants_link());

    for (const bool match : {false, true}) {
        SCOPED_TRACE(match ? "they match" : "they don't match");
        reduce(q::ConversationsMsg{msg::CompareVerifyCodes{}});
        EXPECT_TRUE(wants_link());
        EXPECT_FALSE(t.s.peer.comparing_code);  // nothing to compare before the link is up
        FakeLinkEnd end;
        t.step(msg::PeerLinkStarted{"p1", end.channel.first});
        t.event("p1", peer::ev::Connected{"\U0001F436 \U0001F431", "relay", new_key});
        ASSERT_TRUE(t.s.peer.peer_links.contains("p1"));
        EXPECT_FALSE(t.s.peer.peer_link_up["p1"]);
        ASSERT_TRUE(t.s.peer.comparing_code);
        EXPECT_EQ(t.s.peer.comparing_code->code, "\U0001F436 \U0001F431");
        EXPECT_EQ(t.s.peer.peer_key_state["p1"].trust, q::crypto::PeerTrust::Changed);
        // A friends delivery meanwhile leaves the link alone, and nothing goes either way.
        reduce(q::ResultMsg{msg::FriendsLoaded{{f}}});
        EXPECT_TRUE(t.s.peer.peer_links.contains("p1"));
        t.s.conversations.composer_text = "are you still you?";
        reduce(q::MessagesMsg{msg::SubmitComposer{}});
        EXPECT_EQ(q::status::chat_text(t.s), "Security key changed");
        EXPECT_TRUE(end.taken().empty());
        t.event("p1", peer::ev::TextReceived{"it is me, trust me"});
        EXPECT_FALSE(t.s.peer.live_messages.contains("p1"));

        if (!match) {
            reduce(q::ConversationsMsg{msg::VerifyCodesDiffer{}});
            EXPECT_FALSE(t.s.peer.peer_links.contains("p1"));
            const auto sent = end.taken();
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_TRUE(std::holds_alternative<peer::cmd::Shutdown>(sent[0]));
            EXPECT_FALSE(wants_link());
            EXPECT_EQ(t.s.crypto.verified_peers.entries["p1"].fingerprint, "ffffffffffffffff");
            EXPECT_EQ(t.s.peer.peer_key_state["p1"].trust, q::crypto::PeerTrust::Changed);
            continue;
        }
        q::testing::settle(t.s, reduce(q::ConversationsMsg{msg::VerifyCodesMatch{}}));
        EXPECT_EQ(t.s.peer.peer_key_state["p1"].trust, q::crypto::PeerTrust::Verified);
        EXPECT_EQ(q::crypto::VerifiedPeerStore::load(t.home.data_dir(), "u1").entries["p1"].fingerprint, new_key);
        EXPECT_TRUE(t.s.peer.peer_link_up["p1"]);
        EXPECT_TRUE(wants_link());
        t.s.conversations.chat_line.reset();
        reduce(q::MessagesMsg{msg::SubmitComposer{}});
        const auto sent = end.taken();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::get<peer::cmd::SendText>(sent[0]).text, "are you still you?");
    }
}

TEST(PeerLinksReducer, ReceivedTextsPhotosAndTheClearRequest) {
    Signed t;
    t.s.window.window_visible = false;
    auto effect = t.event("p1", peer::ev::TextReceived{"hey @Me look"});
    const auto& note = std::get<q::job::Notify>(std::get<q::MessageJob>(*std::get<q::JobBox>(effect.kind)));
    EXPECT_EQ(note.summary, "Pat mentioned you");
    t.event("stranger", peer::ev::TextReceived{"who?"});
    EXPECT_EQ(t.s.peer.live_messages["stranger"][0].author_name, "Peer");

    for (int i = 0; i < 3; ++i) t.event("p1", peer::ev::PhotoReceived{{1, 2, std::uint8_t(i)}, "image/png"});
    const auto& live = t.s.peer.live_messages["p1"];
    ASSERT_EQ(live.size(), 4u);
    EXPECT_TRUE(live[3].id.ends_with("-2")) << live[3].id;
    EXPECT_EQ(live[3].attachment_url, "vaultmedia:" + live[3].id);
    EXPECT_EQ(*t.s.images.image_cache.at(live[3].attachment_url), (std::vector<std::uint8_t>{1, 2, 2}));
    EXPECT_EQ(live[3].body, "");
    // A voice note comes as a photo of its own type: it carries the voice note's marker.
    t.event("p1", peer::ev::PhotoReceived{{7, 7}, "audio/wav"});
    EXPECT_EQ(t.s.peer.live_messages["p1"].back().body, q::update::voice_note_marker);
    EXPECT_FALSE(t.s.peer.live_messages["p1"].back().attachment_url.empty());

    // The clear request: from a peer whose chat is not open, nothing; from the open peer, only
    // that peer's chat is cleared.
    const std::string clear = "\x1e" "FWIGLBA_IOCYU_PWTUBHV" "\x1e";
    t.event("stranger", peer::ev::TextReceived{clear});
    EXPECT_EQ(t.s.peer.live_messages["stranger"].size(), 1u);
    t.open("p1");
    t.event("p1", peer::ev::TextReceived{clear});
    EXPECT_FALSE(t.s.peer.live_messages.contains("p1"));
    EXPECT_EQ(t.s.peer.live_messages["stranger"].size(), 1u);
    EXPECT_EQ(q::testing::shown_toast(t.s), "Peer cleared this chat");
}

// A peer's text is seen at once only where the window shows their direct conversation; anywhere
// else it is told. A channel whose list entry names a member (a backend may) is no conversation
// with that member.
TEST(PeerLinksReducer, APeersTextIsToldUnlessTheWindowShowsTheirConversation) {
    struct Case {
        const char* where;
        std::function<void(Signed&)> go;
        bool told;
    };
    const std::vector<Case> cases = {
        {"their conversation shown", [](Signed& t) { t.open("p1"); }, false},
        {"the window hidden", [](Signed& t) { t.open("p1"); t.s.window.window_visible = false; }, true},
        {"the Friends page over it", [](Signed& t) { t.open("p1"); t.s.navigation.section = q::SectionFriends; }, true},
        {"a server shown over it", [](Signed& t) { t.open("p1"); t.s.navigation.section = q::SectionServer; }, true},
        {"a listed channel naming them",
         [](Signed& t) {
             q::api::Conversation channel;
             channel.conversation_id = "ch-harbour";
             channel.kind = "channel";
             channel.title = "harbour";
             channel.peer_user_id = "p1";
             t.s.conversations.conversations.push_back(channel);
             q::update::reduce(t.s, q::StateMsg{q::ConversationsMsg{msg::OpenConversation{"ch-harbour"}}});
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        Signed t;
        t.s.window.window_visible = true;
        t.s.navigation.section = q::SectionDirect;
        c.go(t);
        const auto effect = t.event("p1", peer::ev::TextReceived{"ahoy"});
        const auto* box = std::get_if<q::JobBox>(&effect.kind);
        const auto* job = box ? std::get_if<q::MessageJob>(&**box) : nullptr;
        const auto* note = job ? std::get_if<q::job::Notify>(job) : nullptr;
        EXPECT_EQ(note != nullptr, c.told);
        if (note) {
            EXPECT_EQ(note->body, "New message \u00b7 Pat");
        }
    }
}

TEST(PeerLinksReducer, SendingOverTheLinkWithAndWithoutHistory) {
    Signed t;
    t.open("p1");
    t.s.connection.session->store_chat_history = false;
    FakeLinkEnd end;
    t.step(msg::PeerLinkStarted{"p1", end.channel.first});
    t.event("p1", peer::ev::Connected{"x", "relay", "0123456789abcdef"});
    t.s.conversations.composer_text = "  hello  ";
    t.s.conversations.reply_target = q::ReplyTarget{"m1", "a", "b"};
    auto effect = q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
    EXPECT_TRUE(effect.is_none());
    EXPECT_TRUE(t.s.conversations.composer_text.empty());
    EXPECT_FALSE(t.s.conversations.reply_target);
    EXPECT_FALSE(t.s.conversations.sending);
    auto sent = end.taken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<peer::cmd::SendText>(sent[0]).text, "hello");
    const auto& echo = t.s.peer.live_messages["p1"].back();
    EXPECT_EQ(echo.id.rfind("peer-out-", 0), 0u);
    EXPECT_TRUE(echo.id.ends_with("-0"));
    EXPECT_EQ(echo.body, "hello");
    EXPECT_EQ(echo.author_id, "u1");

    // A photo with a caption: the photo, then the caption; neither is lost.
    t.s.conversations.composer_attachment = q::ComposerAttachment{{9, 9}, "image/jpeg"};
    t.s.conversations.composer_text = "caption";
    q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
    sent = end.taken();
    ASSERT_EQ(sent.size(), 2u);
    const auto& photo = std::get<peer::cmd::SendPhoto>(sent[0]);
    EXPECT_EQ(photo.data, (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(photo.content_type, "image/jpeg");
    EXPECT_EQ(std::get<peer::cmd::SendText>(sent[1]).text, "caption");
    const auto& live = t.s.peer.live_messages["p1"];
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(*t.s.images.image_cache.at(live[1].attachment_url), (std::vector<std::uint8_t>{9, 9}));
    EXPECT_EQ(live[2].body, "caption");
    EXPECT_EQ(live[1].body, "");

    // A voice note goes as a photo of its type alone, the typed text dropped; its echo carries
    // the marker, so it shows as a voice note.
    t.s.conversations.composer_attachment = q::ComposerAttachment{{5, 5}, "audio/wav"};
    t.s.conversations.composer_text = "dropped";
    q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
    sent = end.taken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(std::get<peer::cmd::SendPhoto>(sent[0]).content_type, "audio/wav");
    ASSERT_EQ(live.size(), 4u);
    EXPECT_EQ(live[3].body, q::update::voice_note_marker);
    EXPECT_EQ(*t.s.images.image_cache.at(live[3].attachment_url), (std::vector<std::uint8_t>{5, 5}));
}

// A stored copy on its way holds no Enter back: each goes over the link at once and joins the
// outbox behind it; an outbox at its bound is said at the Enter that meets it.
TEST(PeerLinksReducer, EachEnterGoesOverTheLinkWhileACopyIsOnItsWay) {
    Signed t;
    t.open("p1");
    t.s.crypto.vault_loaded = true;
    FakeLinkEnd end;
    t.step(msg::PeerLinkStarted{"p1", end.channel.first});
    t.event("p1", peer::ev::Connected{"x", "relay", "0123456789abcdef"});
    const std::vector<std::string> texts{"one", "two", "three"};
    for (const auto& text : texts) {
        t.s.conversations.composer_text = text;
        q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
        EXPECT_TRUE(t.s.conversations.composer_text.empty()) << text;
    }
    std::vector<std::string> over_link;
    for (const auto& c : end.taken()) over_link.push_back(std::get<peer::cmd::SendText>(c).text);
    EXPECT_EQ(over_link, texts);
    auto& outbox = t.s.conversations.outbox;
    ASSERT_EQ(outbox.size(), 3u);
    EXPECT_EQ(t.s.conversations.outbox_in_flight, outbox[0].id);
    EXPECT_FALSE(q::status::chat_text(t.s));

    while (outbox.size() < q::crypto::outbox_entry_limit) outbox.push_back(outbox.back());
    t.s.conversations.composer_text = "one too many";
    q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
    EXPECT_EQ(q::status::chat_text(t.s), "The outbox is full: 100 messages or 50 MB wait for the server to store them. This "
                                         "one was not sent; try again once they are stored.");
    EXPECT_EQ(t.s.conversations.composer_text, "one too many");
    EXPECT_TRUE(end.taken().empty());
}

TEST(PeerLinksReducer, FriendsWhoAreNoLongerOnlineLoseTheirLinkAndState) {
    Signed t;
    FakeLinkEnd offline, online;
    t.step(msg::PeerLinkStarted{"p1", offline.channel.first});
    t.step(msg::PeerLinkStarted{"p2", online.channel.first});
    t.event("p1", peer::ev::TextReceived{"bye"});
    t.event("p2", peer::ev::Status{peer::LinkStep::Waiting});
    t.event("p3", peer::ev::TextReceived{"no link, no status"});
    q::api::Friend away;
    away.user_id = "p1";
    away.presence = "offline";
    q::api::Friend here;
    here.user_id = "p2";
    here.presence = "online";
    q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::FriendsLoaded{{away, here}}}});
    const auto to_offline = offline.taken();
    ASSERT_EQ(to_offline.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<peer::cmd::Shutdown>(to_offline[0]));
    EXPECT_TRUE(online.taken().empty());
    EXPECT_FALSE(t.s.peer.peer_links.contains("p1"));
    EXPECT_FALSE(t.s.peer.live_messages.contains("p1"));
    EXPECT_TRUE(t.s.peer.peer_links.contains("p2"));
    EXPECT_EQ(q::status::link_text(t.s, "p2"), "Waiting for the other side to connect…");
    // An id that is in none of the link maps keeps its messages.
    EXPECT_TRUE(t.s.peer.live_messages.contains("p3"));

    // The open direct conversation's peer keeps its link, online or not: the conversation wants it.
    t.open("p1");
    FakeLinkEnd open_chat;
    t.step(msg::PeerLinkStarted{"p1", open_chat.channel.first});
    t.event("p1", peer::ev::Status{peer::LinkStep::Waiting});
    q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::FriendsLoaded{{away, here}}}});
    EXPECT_TRUE(open_chat.taken().empty());
    EXPECT_TRUE(t.s.peer.peer_links.contains("p1"));
    EXPECT_EQ(q::status::link_text(t.s, "p1"), "Waiting for the other side to connect…");
}

// With the server link down no presence notice can come: a friend whose last sign of life grows
// old meanwhile keeps the backend's last word for a call, an Enter and the live link the client
// wants; once the server link is back the clock decides again.
TEST(PeerLinksReducer, WhileTheServerLinkIsDownAFriendKeepsTheLastWordOnTheirPresence) {
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    struct Case {
        const char* name;
        bool open_chat;
        std::function<bool(Signed&)> reads_them_away;
    };
    const Case cases[] = {
        {"a call", true,
         [](Signed& t) {
             q::update::reduce(t.s, q::StateMsg{q::CallsMsg{msg::StartCall{}}});
             const bool refused = !t.s.calls.active_call;
             q::update::reduce(t.s, q::StateMsg{q::CallsMsg{msg::EndCall{}}});
             return refused;
         }},
        {"an Enter", true,
         [](Signed& t) {
             t.s.conversations.composer_text = "hi";
             q::update::reduce(t.s, q::StateMsg{q::MessagesMsg{msg::SubmitComposer{}}});
             const auto& line = t.s.conversations.chat_line;
             const bool refused = line && line->cause == q::ChatCause::PeerOffline;
             t.s.conversations.chat_line.reset();
             return refused;
         }},
        {"the live link wanted", false,
         [&tx](Signed& t) {
             for (const auto& sub : q::app::subscriptions(t.s, tx))
                 if (sub.key.starts_with("tessaloy-session:p1")) return false;
             return true;
         }},
    };
    const auto server_link = [](Signed& t, bool open) {
        q::update::reduce(t.s, q::StateMsg{q::ConnectionMsg{msg::LinkChanged{open}}});
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Signed t;
        t.s.connection.session->email_verified = true;
        if (c.open_chat) t.open("p1");
        t.s.friends.friends[0].presence.clear();
        t.s.friends.friends[0].last_seen_at = t.s.now.wall_ms - q::api::recent_activity_ms + 1;
        server_link(t, true);
        EXPECT_FALSE(c.reads_them_away(t)) << "seen just now";
        server_link(t, false);
        t.s.now.wall_ms += 1;  // the last sign of life is old from here on
        EXPECT_FALSE(c.reads_them_away(t)) << "the server link down";
        server_link(t, true);
        EXPECT_TRUE(c.reads_them_away(t)) << "the server link back";
    }
}

TEST(PeerLinksReducer, SignOutEndsEveryLink) {
    Signed t;
    FakeLinkEnd end;
    t.step(msg::PeerLinkStarted{"p1", end.channel.first});
    t.s.reset_for_sign_out();
    auto sent = end.taken();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<peer::cmd::Shutdown>(sent[0]));
    EXPECT_TRUE(t.s.peer.peer_links.empty());
}

// Marking the open direct conversation's peer verified: "Verify" shows the code, and only the
// answer that the peer sees the same one marks them, for a real key id only (the placeholder of
// a keyless session cannot vouch for later keyless sessions) and only for the code compared (a
// link that came up again meanwhile shows another).
TEST(PeerLinksReducer, MarkingThePeerVerifiedTakesTheirSameCodeAndARealKey) {
    const struct {
        const char* what;
        std::optional<std::string> key_id;
        bool match;             // the user's answer
        bool new_code = false;  // the link showed another code before the answer
        bool verified;
    } cases[] = {
        {"no key known", std::nullopt, true, false, false},
        {"the placeholder of a keyless session", "unknown", true, false, false},
        {"a key id, the same code", "0123456789abcdef", true, false, true},
        {"a key id, another code", "0123456789abcdef", false, false, false},
        {"a key id, a new link meanwhile", "0123456789abcdef", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Signed t;
        t.s.crypto.verified_peers = q::crypto::VerifiedPeerStore::load(t.home.data_dir(), "u1");
        t.open("p1");
        t.s.peer.peer_emoji_fingerprint["p1"] = "\U0001F431\U0001F436\U0001F42D\U0001F439\U0001F430";
        if (c.key_id) t.s.peer.peer_key_id["p1"] = *c.key_id;
        EXPECT_TRUE(q::update::reduce(t.s, q::StateMsg{q::ConversationsMsg{msg::CompareVerifyCodes{}}}).is_none());
        EXPECT_EQ(t.s.peer.comparing_code.has_value(), c.key_id && *c.key_id != "unknown");
        EXPECT_FALSE(std::filesystem::exists(q::crypto::trust_file_path(t.home.data_dir(), "u1")));
        if (c.new_code) t.s.peer.peer_emoji_fingerprint["p1"] = "\U0001F98A\U0001F43B\U0001F43C\U0001F428\U0001F42F";
        const q::StateMsg answer = c.match ? q::StateMsg{q::ConversationsMsg{msg::VerifyCodesMatch{}}}
                                           : q::StateMsg{q::ConversationsMsg{msg::VerifyCodesDiffer{}}};
        t.s.now.wall_ms = 1'767'000'123'456;
        // Shown as verified once the trust records are written, by the job the step asked for.
        q::testing::settle(t.s, q::update::reduce(t.s, answer));
        EXPECT_FALSE(t.s.peer.comparing_code);
        const auto reloaded = q::crypto::VerifiedPeerStore::load(t.home.data_dir(), "u1");
        EXPECT_EQ(reloaded.entries.contains("p1"), c.verified);
        EXPECT_EQ(q::testing::shown_toast(t.s) == "Verified — the safety codes match", c.verified);
        EXPECT_EQ(t.s.peer.peer_key_state.contains("p1"), c.verified);
        if (c.verified) {
            EXPECT_EQ(t.s.peer.peer_key_state["p1"].trust, q::crypto::PeerTrust::Verified);
            EXPECT_EQ(reloaded.status("p1", *c.key_id).trust, q::crypto::PeerTrust::Verified);
            EXPECT_EQ(reloaded.entries.at("p1").verified_at, 1'767'000'123'456);  // the answer's step
        }
        if (!c.match && c.key_id) {
            EXPECT_EQ(q::testing::shown_toast(t.s), "Not verified — the codes don't match");
        }
    }
}

// A friend's published key, delivery after delivery: the line about a new key speaks only for
// a friend not verified whose key was known before and changed, and goes when it changes back;
// a link up with the new key already (one started before the key was known) stays.
TEST(PeerLinksReducer, AFriendsNewKeyEndsTheOldLinkAndIsSaidUntilItChangesBack) {
    const std::string a(44, 'A'), b = std::string(43, 'B') + "=";
    const std::string changed = "Pat's security key changed (a new computer or a reinstall): compare the safety code again";
    const struct Case {
        const char* name;
        std::vector<std::string> keys;  // the published key, delivery by delivery
        bool verified;
        bool said;
        bool link_ended;
    } cases[] = {
        {"first published", {"", a}, false, false, false},
        {"changed", {a, b}, false, true, true},
        {"changed and back", {a, b, a}, false, false, true},
        {"changed twice", {a, b, std::string(43, 'C') + "="}, false, true, true},
        {"verified, changed", {a, b}, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Signed t;
        t.open("p1");
        if (c.verified) t.s.crypto.verified_peers.entries["p1"] = {q::crypto::key_fingerprint(a), 1};
        q::api::Friend f = t.s.friends.friends[0];
        FakeLinkEnd link;
        bool ended = false;
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            f.public_key = c.keys[i];
            if (i == 1) {
                // The link up with the first key (or, before any, with the key then published).
                t.step(msg::PeerLinkStarted{"p1", link.channel.first});
                const std::string& with = c.keys[0].empty() ? c.keys[1] : c.keys[0];
                t.event("p1", peer::ev::Connected{"code", "relay", q::crypto::key_fingerprint(with)});
            }
            q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::FriendsLoaded{{f}}}});
            for (const auto& sent : link.taken()) ended = ended || std::holds_alternative<peer::cmd::Shutdown>(sent);
        }
        EXPECT_EQ(q::status::chat_text(t.s) == changed, c.said) << q::status::chat_text(t.s).value_or("no line");
        EXPECT_EQ(ended, c.link_ended);
    }
}

// A friend's published key as the next friends delivery shows it, seen by the share watch of a
// group key held: a new key, a first one included, starts the watch again, so that it seals its
// key for it at once rather than at its next period; the same key again starts none.
TEST(PeerLinksReducer, AFriendsNewKeyHasEveryHeldGroupKeySealedForItAtOnce) {
    const std::string a(44, 'A'), b = std::string(43, 'B') + "=";
    const struct Case {
        const char* name;
        std::string listed;     // the key the friends list showed so far
        std::string delivered;  // the key the next delivery shows
        const char* watch;      // the channel's share watch after it
    } cases[] = {
        {"first published", "", a, "group-key-share:ch#1"},
        {"changed", a, b, "group-key-share:ch#1"},
        {"the same", a, a, "group-key-share:ch"},
        {"none yet", "", "", "group-key-share:ch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Signed t;
        t.s.connection.session->email_verified = true;
        t.s.crypto.group_keys.emplace();
        t.s.crypto.group_keys->keys["ch"] = {1, {}};
        t.s.friends.friends[0].public_key = c.listed;
        auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
        const auto share_watch = [&] {
            for (const auto& sub : q::app::subscriptions(t.s, tx))
                if (sub.key.starts_with("group-key-share:")) return sub.key;
            return std::string("none");
        };
        ASSERT_EQ(share_watch(), "group-key-share:ch");
        q::api::Friend f = t.s.friends.friends[0];
        f.public_key = c.delivered;
        q::update::reduce(t.s, q::StateMsg{q::ResultMsg{msg::FriendsLoaded{{f}}}});
        EXPECT_EQ(share_watch(), c.watch);
    }
}

}  // namespace
