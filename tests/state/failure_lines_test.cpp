// The words of a failed call, made from its kind alone, and the lines that frame them.
#include "state/failure_lines.hpp"
#include "state/panel_lines.hpp"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace q = quorvane;
using Failure = q::client::Failure;
using Kind = Failure::Kind;
using Cause = Failure::Cause;

namespace {

Failure network(Cause cause, std::string text) {
    Failure f{Kind::Network, std::move(text)};
    f.cause = cause;
    return f;
}

Failure refused(unsigned status, std::string message) {
    return Failure{q::client::refusal_kind(status), std::to_string(status) + ": " + message, status, message};
}

}  // namespace

TEST(FailureLines, EachKindHasItsWords) {
    Failure banned = refused(403, "Your account is banned until 1 May");
    banned.banned = true;
    const struct Case {
        const char* what;
        Failure failure;
        const char* words;
    } cases[] = {
        {"not reached", network(Cause::Unreached, "request failed: connect: Connection refused"),
         "Network error \u2014 check your connection and try again"},
        {"answer lost", network(Cause::AnswerLost, "read failed: end of stream"),
         "Network error \u2014 check your connection and try again"},
        {"certificate", network(Cause::UntrustedCertificate, "TLS connection failed: certificate verify failed"),
         "The server's certificate is not trusted \u2014 check the server address and your network"},
        {"never sent", network(Cause::NotSent, "Invalid server address: no host"), "Invalid server address: no host"},
        {"blank network", network(Cause::None, "  "), "Something went wrong"},
        {"local", Failure{Kind::Local, "Invalid id"}, "Invalid id"},
        {"local parser output", Failure{Kind::Local, "bad json: [1"}, "The server sent a reply that could not be read"},
        {"bad reply", Failure{Kind::BadReply, "bad json: unexpected end"}, "The server sent a reply that could not be read"},
        {"bad record", Failure{Kind::BadReply, "missing userId"}, "The server sent a reply that could not be read"},
        {"refusal", refused(404, "User not found"), "User not found"},
        {"refusal trimmed", refused(400, "  Name taken \n"), "Name taken"},
        {"server's own words", refused(500, "Database locked"), "Database locked"},
        {"status name only", refused(500, "Internal Server Error"),
         "The server is not available right now \u2014 try again later"},
        {"proxy page", refused(502, "<html><body>Bad gateway</body></html>"),
         "The server is not available right now \u2014 try again later"},
        {"empty server failure", refused(503, ""), "The server is not available right now \u2014 try again later"},
        {"markup refusal", refused(400, "<!doctype html>"), "The server sent a reply that could not be read"},
        {"empty refusal", refused(400, "request failed"), "Something went wrong"},
        {"empty refusal, cleaned", refused(409, "Request failed"), "Something went wrong"},
        {"refused sign-in", refused(401, "Invalid credentials"), "Invalid credentials"},
        {"ban", banned, "Your account is banned until 1 May"},
        {"rate limited", refused(429, "Slow down"), "Slow down"},
    };
    for (const auto& c : cases) EXPECT_EQ(q::status::failure_detail(c.failure), c.words) << c.what;
}

TEST(FailureLines, TheFixedWordsAreTheCatalogues) {
    // Every word failure_detail says without the backend's or the client's own text is listed.
    const Failure fixed[] = {network(Cause::Unreached, ""), network(Cause::UntrustedCertificate, ""),
                             Failure{Kind::BadReply, "x"}, refused(500, ""), refused(400, "")};
    const auto catalogue = q::status::failure_catalogue();
    for (const auto& f : fixed) {
        const auto words = q::status::failure_detail(f);
        EXPECT_NE(std::ranges::find(catalogue, std::string_view(words)), catalogue.end()) << words;
    }
}

TEST(FailureLines, TheFriendsPanelSaysEachCause) {
    using C = q::FriendsCause;
    const Failure nope = refused(404, "Nope");
    const struct Case {
        C cause;
        const char* says;
    } cases[] = {
        {C::Sending, "Sending\u2026"},
        {C::RequestSent, "Request sent"},
        {C::EnterUsername, "Enter a username"},
        {C::AlreadyFriends, "You're already friends"},
        {C::CannotAddSelf, "You can't add yourself"},
        {C::SearchFailed, "Could not search for people: Nope"},
        {C::RequestFailed, "Could not send the friend request: Nope"},
        {C::RespondFailed, "Could not answer the friend request: Nope"},
        {C::RespondAllFailed, "Could not answer the friend requests: Nope"},
        {C::CancelFailed, "Could not cancel the friend request: Nope"},
        {C::RemoveFailed, "Could not remove the friend: Nope"},
        {C::BlockFailed, "Could not block the user: Nope"},
        {C::UnblockFailed, "Could not unblock the user: Nope"},
        {C::FavoriteFailed, "Could not change the favorite: Nope"},
    };
    static_assert(std::size(cases) == static_cast<std::size_t>(C::FavoriteFailed) + 1);
    for (const auto& c : cases) EXPECT_EQ(q::status::friends_text(q::FriendsLine{c.cause, nope}), c.says);
    // A call that did not reach the backend says the network line after what was asked.
    EXPECT_EQ(q::status::friends_text(q::FriendsLine{C::RemoveFailed, network(Cause::Unreached, "request failed: x")}),
              "Could not remove the friend: Network error \u2014 check your connection and try again");
    EXPECT_EQ(q::status::profile_error_text(refused(500, "Profile service down")),
              "Could not load the profile: Profile service down");
}

TEST(FailureLines, TheWindowsSayWhichCallFailed) {
    using S = q::SettingsCause;
    const Failure nope = refused(403, "Nope");
    const struct Case {
        S cause;
        const char* says;
    } settings[] = {
        {S::PasswordFailed, "Could not change the password: Nope"},
        {S::ProfileFailed, "Could not save the profile: Nope"},
        {S::AvatarFailed, "Could not set the photo: Nope"},
        {S::AvatarRemoveFailed, "Could not remove the photo: Nope"},
        {S::PrivacyFailed, "Could not change the privacy setting: Nope"},
        {S::PresenceFailed, "Could not change your status: Nope"},
        {S::HistoryFailed, "Could not change the chat history setting: Nope"},
        {S::SessionsFailed, "Could not sign out the other sessions: Nope"},
        {S::BotCreateFailed, "Could not create the bot: Nope"},
        {S::BotsListFailed, "Could not list your bots: Nope"},
        {S::BotInviteFailed, "Could not invite the bot: Nope"},
        {S::BotTokenFailed, "Could not make a new token: Nope"},
        {S::BotDeleteFailed, "Could not delete the bot: Nope"},
    };
    static_assert(std::size(settings) == static_cast<std::size_t>(S::BotDeleteFailed) + 1);
    for (const auto& c : settings)
        EXPECT_EQ(q::status::settings_failure_text({c.cause, nope, {q::AvatarFailure::Step::Setting, nope}}), c.says);

    using A = q::AdminCause;
    const Failure unread{Kind::BadReply, "bad json: x"};
    const struct AdminCase {
        A cause;
        Failure failure;
        const char* says;
    } admin[] = {
        {A::StatsFailed, nope, "Could not read admin stats: Nope"},
        {A::StatsFailed, unread, "Could not read admin stats"},
        {A::StatsFromUsers, nope, "Stats API: Nope \u2014 showing counts from user list"},
        {A::StatsFromUsers, unread, "Stats API: Could not read admin stats \u2014 showing counts from user list"},
        {A::DetailFailed, nope, "Could not read user detail: Nope"},
        {A::DetailFailed, unread, "Could not read user detail"},
        {A::RoleFailed, nope, "Could not change the role: Nope"},
        {A::SessionsFailed, nope, "Could not revoke the sessions: Nope"},
        {A::BanFailed, nope, "Could not change the ban: Nope"},
        {A::MuteFailed, nope, "Could not change the mute: Nope"},
    };
    for (const auto& c : admin)
        EXPECT_EQ(q::status::admin_notice_text({{}, q::AdminNotice::From::Action, c.cause, c.failure}), c.says);
    EXPECT_EQ(q::status::reports_text({false, nope}), "Could not load the reports: Nope");
    EXPECT_EQ(q::status::reports_text({true, nope}), "Could not resolve the report: Nope");

    using R = q::status::RolesCause;
    const std::pair<R, const char*> roles[] = {
        {R::OverwritesNotLoaded, "Could not load the channel's permissions: Nope"},
        {R::OverwriteNotSaved, "Could not change the channel's permission: Nope"},
        {R::RoleNotCreated, "Could not create the role: Nope"},
        {R::RoleNotChanged, "Could not change the role: Nope"},
        {R::RoleNotDeleted, "Could not delete the role: Nope"},
        {R::MemberRoleNotChanged, "Could not change the member's roles: Nope"},
    };
    static_assert(std::size(roles) == static_cast<std::size_t>(R::MemberRoleNotChanged) + 1);
    for (const auto& [cause, says] : roles) EXPECT_EQ(q::status::roles_text(cause, nope), says);
}
