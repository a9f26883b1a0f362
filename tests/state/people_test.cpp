// Friends and people end to end: the real loop, runtime and tasks against the loopback backend,
// whose social graph lives in the same world as its accounts.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "crypto/stores/local_settings.hpp"
#include "platform/desktop_notification.hpp"
#include "routes_conv.hpp"
#include "routes_social.hpp"
#include "state/panel_lines.hpp"

#include "loop_harness.hpp"
#include "util/env_guard.hpp"
#include "fixtures/loop/toasts.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using Cause = q::FriendsCause;

namespace {

bool says(const q::AppState& s, Cause cause) { return s.friends.friends_notice && s.friends.friends_notice->cause == cause; }

void serve_people(fx::LoopbackBackend& b) {
    fx::add_conv_routes(b);
    fx::add_social_routes(b);
}

// What the reducer handed to the desktop while a test runs.
class Desktop {
public:
    Desktop() {
        q::platform::set_notification_sink([this](q::platform::DesktopNotification n) {
            std::lock_guard lock(mutex_);
            notes_.push_back(n.summary + " | " + n.body);
        });
        q::platform::set_message_sound_sink([this](std::optional<std::string> speaker) {
            std::lock_guard lock(mutex_);
            ++sounds_;
            speaker_ = std::move(speaker);
        });
    }
    ~Desktop() {
        q::platform::set_notification_sink({});
        q::platform::set_message_sound_sink({});
    }
    std::vector<std::string> notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    int sounds() const {
        std::lock_guard lock(mutex_);
        return sounds_;
    }
    //! The speaker the last sound was asked on.
    std::optional<std::string> speaker() const {
        std::lock_guard lock(mutex_);
        return speaker_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> notes_;
    int sounds_ = 0;
    std::optional<std::string> speaker_;
};

q::StateMsg friends(q::FriendsMsg m) { return m; }

bool signed_in(const q::AppState& s) { return s.connection.session.has_value(); }

// A new account through the sign-up form, verified with the code the loopback backend mails.
void sign_up(LoopHarness& h, const std::string& name) {
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    h.post(q::ConnectionMsg{msg::SetAuthMode{1}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{name}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"secret pw"}});
    h.post(q::ConnectionMsg{msg::AuthInput4Changed{name + "@example.org"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for(signed_in));
    h.post(q::ConnectionMsg{msg::VerifyInput2Changed{"654321"}});
    h.post(q::ConnectionMsg{msg::SubmitVerificationCode{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return signed_in(s) && s.connection.session->email_verified; }));
}

// Alice signed in from her saved session, with `seed` adding the rest of the world.
LoopHarness::Options alice(std::function<void(fx::World&)> seed = {}) {
    LoopHarness::Options o;
    o.serve = [seed](fx::LoopbackBackend& b) {
        serve_people(b);
        b.with_data([&](fx::BackendData& d) {
            d.world.add_user("u-alice", "alice", "tok-alice", {{"email", "alice@example.org"}, {"email_verified", true}});
            if (seed) seed(d.world);
        });
    };
    o.prepare = [](const auto& dir) { q::crypto::save_session_file(dir, "tok-alice"); };
    return o;
}

// The lists refetch at once on a social frame rather than at their next period.
void announce(LoopHarness& h, const char* type = "friend_request.updated") {
    EXPECT_TRUE(h.wait_for([&](const q::AppState&) { return h.backend().open_sockets() > 0; }));
    h.backend().push_socket_text(std::string(R"({"type":")") + type + R"("})");
}

bool has_friend(const q::AppState& s, std::string_view username) {
    return std::ranges::any_of(s.friends.friends, [&](const auto& f) { return f.username == username; });
}

std::size_t count_requests(LoopHarness& h, std::string_view method, std::string_view target_prefix) {
    std::size_t n = 0;
    for (const auto& r : h.backend().requests()) n += r.method == method && r.target.starts_with(target_prefix);
    return n;
}

// Requests whose JSON body carries `key`.
std::size_t count_bodies_with(LoopHarness& h, std::string_view method, std::string_view target, const char* key) {
    std::size_t n = 0;
    for (const auto& r : h.backend().requests()) {
        if (r.method != method || r.target != target) continue;
        const auto body = fx::Json::parse(r.body, nullptr, false);
        n += body.is_object() && body.contains(key);
    }
    return n;
}

}  // namespace

TEST(People, TwoAccountsMadeInOneRunBefriendEachOther) {
    Desktop desktop;
    LoopHarness::Options first;
    first.serve = serve_people;
    LoopHarness a(first);
    sign_up(a, "alice");

    LoopHarness::Options second;
    second.api_url = a.backend().base_url();
    LoopHarness b(second);
    sign_up(b, "bob");
    // Bob's first delivery of requests is in: a request after it is news.
    ASSERT_TRUE(b.wait_for([](const q::AppState& s) { return s.friends.incoming_requests_seen; }));

    a.post(friends(msg::PeopleSearchChanged{"@bo"}));
    ASSERT_TRUE(a.wait_for([](const q::AppState& s) {
        return s.friends.people_results.size() == 1 && s.friends.people_results[0].username == "bob";
    }));
    a.post(friends(msg::PeopleSearchChanged{"@bob"}));
    a.post(friends(msg::FriendRequestNoteChanged{"hi bob"}));
    a.post(friends(msg::SendFriendRequest{}));
    const bool sent = a.wait_for([](const q::AppState& s) {
        return says(s, Cause::RequestSent) && q::testing::shown_toast(s) == "Friend request sent" &&
               s.friends.people_search.empty() && s.friends.friend_request_note.empty() &&
               !s.friends.friend_request_sending;
    });
    ASSERT_TRUE(sent) << a.read([](const q::AppState& s) {
        return q::status::friends_text(s).value_or("-") + " / " + q::testing::shown_toast(s).value_or("-") + " / " + s.friends.people_search;
    });

    announce(a, "friend_request.created");
    ASSERT_TRUE(b.wait_for([](const q::AppState& s) {
        return s.friends.incoming_requests.size() == 1 && s.friends.incoming_requests[0].from_username == "alice";
    }));
    EXPECT_EQ(desktop.notes(), std::vector<std::string>{"Friend request | alice (@alice): hi bob"});
    EXPECT_EQ(desktop.sounds(), 1);

    const auto request_id = b.read([](const q::AppState& s) { return s.friends.incoming_requests[0].request_id; });
    b.post(friends(msg::RespondFriendRequest{request_id, true}));
    ASSERT_TRUE(b.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Friend request updated"; }));
    announce(a, "friend_request.accepted");
    EXPECT_TRUE(a.wait_for([](const q::AppState& s) { return has_friend(s, "bob"); }));
    EXPECT_TRUE(b.wait_for([](const q::AppState& s) { return has_friend(s, "alice") && s.friends.incoming_requests.empty(); }));
}

TEST(People, BlockingTakesTwoStepsAndRemovesTheFriendAndTheirRequests) {
    LoopHarness h(alice([](fx::World& w) {
        w.add_user("u-bob", "bob");
        w.add_user("u-carol", "carol");
        w.befriend("u-alice", "u-bob");
        w.request("u-carol", "u-alice", "let me in");
    }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return has_friend(s, "bob") && s.friends.incoming_requests.size() == 1;
    }));

    // Asking shows the confirmation; cancelling takes it away and nothing is sent.
    h.post(friends(msg::AskBlockUser{"u-carol"}));
    h.post(friends(msg::AskBlockUser{"u-bob"}));
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.block_confirm_user == "u-bob"; }));
    h.post(friends(msg::CancelBlockUser{}));
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) { return !s.friends.block_confirm_user; }));
    EXPECT_EQ(count_requests(h, "POST", "/blocks/"), 0u);

    h.post(friends(msg::AskBlockUser{"u-carol"}));
    h.post(friends(msg::BlockUser{"u-carol"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "User blocked"; }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.friends.block_confirm_user; }));
    h.post(friends(msg::AskBlockUser{"u-bob"}));
    h.post(friends(msg::BlockUser{"u-bob"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return count_requests(h, "POST", "/blocks/") == 2; }));
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.friends.friends.empty() && s.friends.incoming_requests.empty() && s.friends.blocked_users.size() == 2;
    }));

    // Blocked people are not found either.
    h.post(friends(msg::PeopleSearchChanged{"carol"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return count_requests(h, "GET", "/users/search") == 1; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.friends.people_results.empty(); }));

    // An unblock the backend refuses is reported with its words; one that works lifts the block.
    h.backend().answer("DELETE", "/blocks/{}", fx::Reply::json({{"error", "Blocks are read-only today"}}, 500));
    h.post(friends(msg::UnblockUser{"u-carol"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return says(s, Cause::UnblockFailed); }));
    const auto refused = h.read([](const q::AppState& s) { return s.friends.friends_notice->failure; });
    EXPECT_EQ(refused.kind, q::client::Failure::Kind::Refused);
    EXPECT_EQ(refused.status, 500u);
    EXPECT_EQ(refused.message, "Blocks are read-only today");
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::friends_text(s); }),
              "Could not unblock the user: Blocks are read-only today");
    h.backend().clear_answers();
    h.post(friends(msg::UnblockUser{"u-carol"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return count_requests(h, "DELETE", "/blocks/") == 2; }));
    announce(h);
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.friends.blocked_users.size() == 1 && s.friends.blocked_users[0].user_id == "u-bob";
    }));
}

// A row without an id (a request whose sender the backend left out) must not be able to block
// in one step: an empty id is never the one waiting, and blocking it asks nothing.
TEST(People, AnEmptyIdNeitherWaitsForConfirmationNorBlocks) {
    LoopHarness h(alice([](fx::World& w) { w.add_user("u-bob", "bob"); }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.incoming_requests_seen; }));

    h.post(friends(msg::AskBlockUser{"u-bob"}));
    h.post(friends(msg::AskBlockUser{""}));
    h.post(friends(msg::BlockUser{""}));
    h.post(friends(msg::PeopleSearchChanged{"bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.people_results.size() == 1; }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.friends.block_confirm_user; }));
    EXPECT_EQ(count_requests(h, "POST", "/blocks"), 0u);

    // A real id still takes both steps.
    h.post(friends(msg::AskBlockUser{"u-bob"}));
    h.post(friends(msg::BlockUser{"u-bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "User blocked"; }));
    EXPECT_EQ(count_requests(h, "POST", "/blocks/u-bob"), 1u);
}

TEST(People, ASearchNeedsTwoCharactersAfterTheAtSigns) {
    LoopHarness h(alice([](fx::World& w) {
        w.add_user("u-bob", "bob");
        w.add_user("u-bobby", "bobby");
    }));
    ASSERT_TRUE(h.wait_for(signed_in));
    struct Case {
        const char* typed;
        const char* query;  // what is searched; none: no search, and the results are emptied
    } const cases[] = {
        {"@", nullptr},           {"@b", nullptr},     {"\u00e9", nullptr},
        {"@bo", "bo"},            {"  @@bob ", "bob"}, {"\U0001F600\U0001F600", "%F0%9F%98%80%F0%9F%98%80"},
        {"b", nullptr},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        h.post(friends(msg::PeopleSearchChanged{c.typed}));
        if (c.query == nullptr) {
            EXPECT_TRUE(h.wait_for([&](const q::AppState& s) {
                return s.friends.people_search == c.typed && s.friends.people_results.empty();
            }));
            continue;
        }
        expected.push_back(std::string("/users/search?q=") + c.query);
        // Each search's results arrive before the next text: the table stays in order.
        ASSERT_TRUE(h.wait_for([&](const q::AppState&) {
            return count_requests(h, "GET", "/users/search") == expected.size();
        }));
        if (std::string_view(c.query) == "bo") {
            ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.people_results.size() == 2; }));
        }
    }
    std::vector<std::string> sent;
    for (const auto& r : h.backend().requests())
        if (r.target.starts_with("/users/search")) sent.push_back(r.target);
    EXPECT_EQ(sent, expected);
}

// Answers come in any order: one for a text the field no longer holds changes nothing, neither
// the newer results nor a list the user emptied.
TEST(People, OnlyTheAnswerToTheFieldsTextIsShown) {
    auto options = alice([](fx::World& w) {
        w.add_user("u-bob", "bob");
        w.add_user("u-carol", "carol");
    });
    auto answered = std::make_shared<std::atomic<int>>(0);
    options.on_message = [answered](const q::StateMsg& m) {
        const auto* f = std::get_if<q::FriendsMsg>(&m);
        if (f && std::holds_alternative<msg::PeopleSearchDone>(*f)) ++*answered;
    };
    LoopHarness h(std::move(options));
    ASSERT_TRUE(h.wait_for(signed_in));
    const auto names = [](const q::AppState& s) {
        std::vector<std::string> out;
        for (const auto& r : s.friends.people_results) out.push_back(r.username);
        return out;
    };

    // What the backend received: it is not the loop's state, so it is polled, not waited for by step.
    const auto searched = [&](std::size_t n) {
        for (int i = 0; i < 500 && count_requests(h, "GET", "/users/search") < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return count_requests(h, "GET", "/users/search") == n;
    };

    // "bo" is answered late, after "carol".
    h.backend().hold("GET", "/users/search", std::chrono::milliseconds(600));
    h.post(friends(msg::PeopleSearchChanged{"bo"}));
    ASSERT_TRUE(searched(1));
    h.backend().clear_answers();
    h.post(friends(msg::PeopleSearchChanged{"carol"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return names(s) == std::vector<std::string>{"carol"}; }));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return *answered == 2; }));
    EXPECT_EQ(h.read([&](const q::AppState& s) { return names(s); }), std::vector<std::string>{"carol"});

    // The field emptied while "bo" is on its way: the list stays empty.
    h.backend().hold("GET", "/users/search", std::chrono::milliseconds(600));
    h.post(friends(msg::PeopleSearchChanged{"bo"}));
    h.post(friends(msg::PeopleSearchChanged{""}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return *answered == 3; }));
    EXPECT_TRUE(h.read([&](const q::AppState& s) { return s.friends.people_results.empty(); }));

    // The answer to the text the field holds is shown, "@" and spaces around it or not.
    h.backend().clear_answers();
    h.post(friends(msg::PeopleSearchChanged{" @bo "}));
    EXPECT_TRUE(h.wait_for([&](const q::AppState& s) { return names(s) == std::vector<std::string>{"bob"}; }));
}

TEST(People, TheSearchBoxChecksItsNameBeforeSending) {
    LoopHarness h(alice([](fx::World& w) {
        w.add_user("u-bob", "bob");
        w.add_user("u-carol", "CaRol_X");
        w.befriend("u-alice", "u-bob");
    }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return has_friend(s, "bob"); }));

    struct Case {
        const char* typed;
        Cause notice;
        const char* says;
    } const cases[] = {
        {"  @Bob ", Cause::AlreadyFriends, "You're already friends"},  // the friend check comes before the own name
        {" @ALICE", Cause::CannotAddSelf, "You can't add yourself"},
        {"  @ ", Cause::EnterUsername, "Enter a username"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        h.post(friends(msg::PeopleSearchChanged{c.typed}));
        h.post(friends(msg::SendFriendRequest{}));
        EXPECT_TRUE(h.wait_for([&](const q::AppState& s) { return says(s, c.notice); }));
        EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::friends_text(s); }), c.says);
    }
    EXPECT_EQ(count_requests(h, "POST", "/friends/requests"), 0u);

    // The note takes 200 characters and refuses the 201st.
    h.post(friends(msg::FriendRequestNoteChanged{std::string(200, 'n')}));
    h.post(friends(msg::FriendRequestNoteChanged{std::string(201, 'x')}));
    h.post(friends(msg::PeopleSearchChanged{"after the note"}));
    EXPECT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.friends.people_search == "after the note" && s.friends.friend_request_note == std::string(200, 'n');
    }));
    h.post(friends(msg::FriendRequestNoteChanged{"  see you  "}));

    // A refused name keeps the cleaned name and the note; a second press meanwhile does nothing.
    h.post(friends(msg::PeopleSearchChanged{"  @@Nobody "}));
    h.post(friends(msg::SendFriendRequest{}));
    h.post(friends(msg::SendFriendRequest{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.friends.people_search == "Nobody" && !s.friends.friend_request_sending;
    }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return says(s, Cause::RequestFailed) && s.friends.friends_notice->failure.message == "User not found" &&
               s.friends.people_search == "Nobody" && s.friends.friend_request_note == "  see you  ";
    }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::friends_text(s); }),
              "Could not send the friend request: User not found");
    ASSERT_EQ(count_requests(h, "POST", "/friends/requests"), 1u);

    // The name goes as typed (the backend decides how names compare), the note trimmed.
    h.post(friends(msg::PeopleSearchChanged{" @CaRol_X "}));
    h.post(friends(msg::SendFriendRequest{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return says(s, Cause::RequestSent); }));
    const auto sent = h.backend().requests();
    // The presence heartbeat posts too, at its own time: look for the request's own route.
    const auto last = std::find_if(sent.rbegin(), sent.rend(), [](const auto& r) {
        return r.method == "POST" && r.target.starts_with("/friends/requests");
    });
    EXPECT_EQ(fx::Json::parse(last->body), (fx::Json{{"username", "CaRol_X"}, {"note", "see you"}}));
}

TEST(People, FriendActionsReportTheirResults) {
    LoopHarness h(alice([](fx::World& w) {
        for (const char* id : {"u-bob", "u-carol", "u-dave", "u-erin"}) w.add_user(id, id + 2);
        w.befriend("u-alice", "u-bob");
        w.request("u-carol", "u-alice");
        w.request("u-dave", "u-alice");
        w.request("u-alice", "u-erin");
    }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return has_friend(s, "bob") && s.friends.incoming_requests.size() == 2 && s.friends.outgoing_requests.size() == 1;
    }));

    h.post(friends(msg::ToggleFavorite{"u-bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) == "Added to favorites" && s.friends.friends[0].favorite;
    }));
    h.post(friends(msg::ToggleFavorite{"u-bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::testing::shown_toast(s) == "Removed from favorites" && !s.friends.friends[0].favorite;
    }));

    const auto outgoing = h.read([](const q::AppState& s) { return s.friends.outgoing_requests[0].request_id; });
    h.post(friends(msg::CancelFriendRequest{outgoing}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Request cancelled"; }));
    h.post(friends(msg::RespondAllIncoming{true}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Updated 2 request(s)"; }));

    // A failure goes to the notice line, which a later success leaves as it is.
    h.backend().answer("DELETE", "/friends/{}", fx::Reply::json({{"error", "Try again later"}}, 500));
    h.post(friends(msg::RemoveFriend{"u-bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.friends_notice.has_value(); }));
    const auto notice = h.read([](const q::AppState& s) { return *s.friends.friends_notice; });
    EXPECT_EQ(notice.cause, Cause::RemoveFailed);
    EXPECT_EQ(notice.failure.message, "Try again later");
    h.backend().clear_answers();
    h.post(friends(msg::RemoveFriend{"u-bob"}));
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return !has_friend(s, "bob") && has_friend(s, "carol") && has_friend(s, "dave") &&
               s.friends.incoming_requests.empty() && s.friends.outgoing_requests.empty();
    }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.friends.friends_notice; }), notice);
}

TEST(People, ANewIncomingRequestIsAnnouncedOnce) {
    Desktop desktop;
    LoopHarness h(alice([](fx::World& w) {
        for (const char* id : {"u-r1", "u-r2", "u-r3", "u-r4", "u-r5", "u-r6", "u-r7"}) w.add_user(id, id + 2);
        for (const char* id : {"u-r1", "u-r2", "u-r3"}) w.request(id, "u-alice");
    }));
    // The first delivery after sign-in announces nothing, however many it brings.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.incoming_requests.size() == 3; }));
    EXPECT_TRUE(desktop.notes().empty());

    auto ask = [&](const char* id, const char* note) {
        h.backend().with_data([&](fx::BackendData& d) { d.world.request(id, "u-alice", note); });
    };
    auto drop = [&](const char* id) {
        h.backend().with_data([&](fx::BackendData& d) {
            std::erase_if(d.world.friend_requests, [&](const auto& r) { return r.from == id; });
        });
    };
    ask("u-r4", "");
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.incoming_requests.size() == 4; }));
    EXPECT_EQ(desktop.notes(), std::vector<std::string>{"Friend request | r4 (@r4) wants to add you as a friend"});

    // One answered and another arrived: the count did not grow, so nothing is announced.
    drop("u-r1");
    ask("u-r5", "");
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.friends.incoming_requests.size() == 4 && s.friends.incoming_requests.back().from_user_id == "u-r5";
    }));
    EXPECT_EQ(desktop.notes().size(), 1u);
    EXPECT_EQ(desktop.speaker(), std::nullopt) << "the system default";

    // Two at once: the first in delivery order is announced, with its note, on the speaker
    // chosen meanwhile.
    h.post(q::SettingsMsg{msg::VoiceSettingInput2Changed{"usb-headset-2"}});
    ask("u-r6", "we met at the fair");
    ask("u-r7", "");
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.incoming_requests.size() == 6; }));
    EXPECT_EQ(desktop.notes().back(), "Friend request | r6 (@r6): we met at the fair");
    EXPECT_EQ(desktop.sounds(), 2);
    EXPECT_EQ(desktop.speaker(), "usb-headset-2");

    // "Do not disturb" keeps the notification and silences the sound.
    h.post(friends(msg::SetPresenceStatus{}));
    h.post(friends(msg::SetPresenceStatus{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session->presence_status == "dnd"; }));
    drop("u-r2");
    ask("u-r2", "again");
    ask("u-r1", "");
    announce(h);
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.incoming_requests.size() == 7; }));
    EXPECT_EQ(desktop.notes().size(), 3u);
    EXPECT_EQ(desktop.notes().back(), "Friend request | r2 (@r2): again");
    EXPECT_EQ(desktop.sounds(), 2);
}

TEST(People, TheProfileCardOfSelfAndOfAFriend) {
    LoopHarness h(alice([](fx::World& w) {
        w.users["u-alice"]["avatar_storage_key"] = "av-alice";
        w.add_user("u-bob", "bob", {}, {{"display_name", "Bobby"}, {"bio", "hi"}});
        w.befriend("u-alice", "u-bob");
    }));
    h.backend().with_data([](fx::BackendData& d) { d.world.files["av-alice"] = {"a.png", "image/png", "PNG-alice"}; });
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return has_friend(s, "bob"); }));

    // The presence the user chose shows on the own card at once.
    h.post(friends(msg::SetPresenceStatus{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Privacy updated"; }));
    h.backend().with_data([](fx::BackendData& d) { EXPECT_EQ(d.world.users["u-alice"]["presence_status"], "idle"); });

    h.post(friends(msg::OpenProfile{"u-alice"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.profile.profile_card.has_value(); }));
    const auto own = h.read([](const q::AppState& s) { return *s.profile.profile_card; });
    EXPECT_EQ(own.user_id, "u-alice");
    EXPECT_EQ(own.relation, "self");
    EXPECT_EQ(own.presence, "idle");
    const std::string avatar = h.backend().base_url() + "/files/av-alice";
    EXPECT_EQ(own.avatar_image_url, avatar);
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.images.image_cache.contains(avatar); }));
    EXPECT_EQ(h.read([&](const q::AppState& s) { return *s.images.image_cache.at(avatar); }),
              (std::vector<std::uint8_t>{'P', 'N', 'G', '-', 'a', 'l', 'i', 'c', 'e'}));

    h.post(friends(msg::OpenProfile{"u-bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.profile.profile_card && s.profile.profile_card->user_id == "u-bob";
    }));
    const auto bob = h.read([](const q::AppState& s) { return *s.profile.profile_card; });
    EXPECT_EQ(bob.display_name, "Bobby");
    EXPECT_EQ(bob.relation, "friends");
    EXPECT_TRUE(bob.is_friend);

    h.post(friends(msg::ProfileCardAction{}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.profile.profile_card; }));

    // A card that cannot be loaded shows the error alone.
    h.backend().answer("GET", "/users/me", fx::Reply::json({{"error", "Profile service down"}}, 500));
    h.post(friends(msg::OpenProfile{"u-bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.profile.profile_error.has_value(); }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.profile.profile_card; }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return s.profile.profile_error->message; }), "Profile service down");
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::profile_error_text(s); }),
              "Could not load the profile: Profile service down");
}

// A profile shows only while its card is open and is the one asked for last: one that finishes
// loading after the card was closed, or after another was asked for, opens nothing. Until it
// comes the card says it is loading.
TEST(People, OnlyTheProfileAskedForLastShowsWhileItsCardIsOpen) {
    auto options = alice([](fx::World& w) {
        w.add_user("u-bob", "bob", {}, {{"display_name", "Bobby"}});
        w.befriend("u-alice", "u-bob");
    });
    auto loaded = std::make_shared<std::atomic<int>>(0);
    options.on_message = [loaded](const q::StateMsg& m) {
        const auto* f = std::get_if<q::FriendsMsg>(&m);
        if (f && std::holds_alternative<msg::DataVariant>(*f)) ++*loaded;
    };
    LoopHarness h(std::move(options));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return has_friend(s, "bob"); }));

    h.backend().hold("GET", "/users/me", std::chrono::milliseconds(600));
    h.post(friends(msg::OpenProfile{"u-bob"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.profile.profile_requested == "u-bob"; }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.profile.profile_card.has_value(); }));
    h.post(friends(msg::ProfileCardAction{}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return *loaded == 1; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return !s.profile.profile_card && !s.profile.profile_error && !s.profile.profile_requested;
    }));

    // Bob's card asked for while the user's own is on its way: the own one never replaces it.
    const auto asked = count_requests(h, "GET", "/users/me");
    h.post(friends(msg::OpenProfile{"u-alice"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return count_requests(h, "GET", "/users/me") > asked; }));
    h.backend().clear_answers();
    h.post(friends(msg::OpenProfile{"u-bob"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return *loaded == 3; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return s.profile.profile_card && s.profile.profile_card->user_id == "u-bob";
    }));
}

TEST(People, TheSessionTokenGoesWithImagesToTheBackendOnly) {
    fx::LoopbackBackend elsewhere;
    elsewhere.route("GET", "/img/{}", [](const fx::Request&, fx::BackendData&) {
        return fx::Reply::text(200, "FOREIGN", "image/png");
    });
    LoopHarness h(alice([](fx::World& w) { w.users["u-alice"]["avatar_storage_key"] = "av-alice"; }));
    h.backend().with_data([](fx::BackendData& d) { d.world.files["av-alice"] = {"a.png", "image/png", "PNG"}; });
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.incoming_requests_seen; }));

    const std::string own = h.backend().base_url() + "/files/av-alice";
    const std::string foreign = elsewhere.base_url() + "/img/a.png";
    const std::string gone = elsewhere.base_url() + "/missing/b.png";
    auto person = [](const char* id, std::string avatar) {
        q::api::Friend f;
        f.user_id = id;
        f.avatar_image_url = std::move(avatar);
        return f;
    };
    // Pictures of people come from the backend alone: addresses on another host are never
    // fetched, with or without the token. An empty address is not fetched either.
    const std::vector<q::api::Friend> people = {person("u-x", foreign), person("u-y", foreign), person("u-z", gone),
                                                person("u-w", own), person("u-v", "")};
    h.post(q::ResultMsg{msg::FriendsLoaded{people}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return s.images.image_cache.contains(own) && s.images.images_in_flight.empty();
    }));
    EXPECT_FALSE(h.read([&](const q::AppState& s) {
        return s.images.image_cache.contains(foreign) || s.images.failed_image_urls.contains(gone);
    }));
    EXPECT_TRUE(elsewhere.requests().empty());
    bool own_fetched = false;
    for (const auto& r : h.backend().requests()) {
        if (r.target != "/files/av-alice") continue;
        own_fetched = true;
        EXPECT_EQ(r.header("authorization"), "Bearer tok-alice");
    }
    EXPECT_TRUE(own_fetched);

    // Known and failed addresses are not fetched again.
    h.post(q::ResultMsg{msg::FriendsLoaded{people}});
    h.post(friends(msg::PeopleSearchChanged{"after the list"}));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.friends.people_search == "after the list"; }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.images.images_in_flight.empty(); }));
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(count_requests(h, "GET", "/files/av-alice"), 1u);
}

TEST(People, EachOnlineFriendGetsADirectConversationAskedForOnce) {
    LoopHarness h(alice([](fx::World& w) {
        for (const char* id : {"u-bob", "u-carol", "u-dave"}) {
            w.add_user(id, id + 2);
            w.befriend("u-alice", id);
        }
        w.conversations.push_back({"c-dave", "direct", "", {"u-alice", "u-dave"}, 0, {}, 0});
    }));
    h.backend().with_data([](fx::BackendData& d) {
        d.presence["u-bob"] = {{"status", "online"}};
        d.presence["u-carol"] = {{"status", "offline"}, {"last_seen_at", 0}};
        d.presence["u-dave"] = {{"status", "dnd"}};
    });
    // The presence may have been seeded after the first delivery: one more makes sure.
    announce(h, "presence");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.friends.friends.size() == 3 && s.conversations.conversations_seen &&
               std::ranges::any_of(s.friends.friends, [](const auto& f) { return f.presence == "online"; });
    }));
    // Bob is online without a direct conversation; Carol is offline; Dave has one.
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return count_requests(h, "POST", "/conversations/direct") == 1; }));
    std::string asked;
    for (const auto& r : h.backend().requests())
        if (r.target == "/conversations/direct") asked = fx::Json::parse(r.body).value("userId", "");
    EXPECT_EQ(asked, "u-bob");

    // Later deliveries of the friends list do not ask again while the list of conversations
    // has not caught up.
    h.backend().with_data([](fx::BackendData& d) { d.presence["u-bob"] = {{"status", "idle"}}; });
    announce(h, "presence");
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return std::ranges::any_of(s.friends.friends, [](const auto& f) { return f.presence == "idle"; });
    }));
    // A search after the delivery: once its request is in, a second ask would be too.
    h.post(friends(msg::PeopleSearchChanged{"sync"}));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return count_requests(h, "GET", "/users/search") == 1; }));
    EXPECT_EQ(count_requests(h, "POST", "/conversations/direct"), 1u);
}

// "Message" on the Friends page: the conversation opens where it is drawn, among the direct
// messages, and no server stays selected.
TEST(People, AMessageFromTheFriendsPageOpensTheDirectSection) {
    // The conversation's live link finds no relay here: nothing leaves the machine.
    EnvGuard no_relay{"TESSALOY_RELAY", "ws://127.0.0.1:1"};
    LoopHarness h(alice([](fx::World& w) {
        w.add_user("u-bob", "bob");
        w.befriend("u-alice", "u-bob");
    }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return has_friend(s, "bob"); }));
    h.post(q::SettingsMsg{msg::SetSidebarSection{q::SectionFriends}});
    h.post(q::ConversationsMsg{msg::OpenDirectMessage{"u-bob"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.conversations.selected_peer_user_id == "u-bob"; }));
    h.read([](const q::AppState& s) {
        EXPECT_EQ(s.navigation.section, q::SectionDirect);
        EXPECT_EQ(s.conversations.selected_conversation_kind.value_or(""), "direct");
        EXPECT_EQ(s.conversations.selected_conversation_title.value_or(""), "bob");
        EXPECT_FALSE(s.servers.selected_server_id);
        return 0;
    });
}

TEST(People, PresenceAndPrivacySwitchesChangeAtOnceAndStayOnARefusal) {
    LoopHarness h(alice());
    ASSERT_TRUE(h.wait_for(signed_in));
    auto session = [&] { return h.read([](const q::AppState& s) { return *s.connection.session; }); };

    // The presence steps through its four values; each step is stored by the backend.
    for (const char* next : {"idle", "dnd", "invisible", "online"}) {
        h.post(friends(msg::SetPresenceStatus{}));
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return s.connection.session->presence_status == next; }));
    }
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) {
        return count_bodies_with(h, "PATCH", "/users/me", "presence_status") == 4;
    }));

    // Each privacy switch shows its new value before the backend answers.
    h.post(q::SettingsMsg{msg::ToggleHideOnlineStatus{}});
    h.post(q::SettingsMsg{msg::StepFriendRequestPrivacy{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.connection.session->hide_online_status && s.connection.session->friend_request_privacy == "mutual_servers";
    }));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) {
        return count_bodies_with(h, "PATCH", "/users/me", "hide_online_status") == 1 &&
               count_bodies_with(h, "PATCH", "/users/me", "friend_request_privacy") == 1;
    }));
    h.backend().with_data([](fx::BackendData& d) {
        EXPECT_EQ(d.world.users["u-alice"]["hide_online_status"], true);
        EXPECT_EQ(d.world.users["u-alice"]["friend_request_privacy"], "mutual_servers");
    });

    // A refusal is reported in the settings notice and the switch goes back to its earlier value.
    h.backend().answer("PATCH", "/users/me", fx::Reply::json({{"error", "Settings are locked"}}, 500));
    h.post(q::SettingsMsg{msg::ToggleDiscoverable{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.settings_window.privacy_notice && s.settings_window.privacy_notice->error;
    }));
    EXPECT_TRUE(session().discoverable);

    // The history switch changes only with its result.
    h.backend().clear_answers();
    h.post(q::SettingsMsg{msg::ToggleStoreChatHistory{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return !s.connection.session->store_chat_history && q::testing::shown_toast(s) == "Chat history storage: OFF (ephemeral)";
    }));

    // The about page's ping shows a time.
    h.post(q::WindowMsg{msg::SendPresenceHeartbeat{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.window.ping_status && s.window.ping_status->ends_with("ms");
    }));
}
