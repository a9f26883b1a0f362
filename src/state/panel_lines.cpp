/*
 * Turns the causes and failures kept in the state into the English lines the panels show. Most
 * functions pick a pattern by cause and pass it with the failure to `framed`; `{detail}` marks
 * where the failure's own words belong. The avatar and admin lines have exceptions that are built
 * by hand or returned without a detail. Overloads that take the whole AppState return nullopt when
 * there is nothing to show, and otherwise defer to the overload for the single value.
 */
#include "state/panel_lines.hpp"

#include "state/app_state.hpp"
#include "state/failure_lines.hpp"

namespace quorvane::status {

// The views returned point at string literals, so they stay valid after the call. Progress and
// input lines such as "Request sent" carry no `{detail}`; the failure lines do.
std::string_view friends_pattern(FriendsCause cause) {
    using C = FriendsCause;
    switch (cause) {
        case C::Sending: return "Sending\u2026";
        case C::RequestSent: return "Request sent";
        case C::EnterUsername: return "Enter a username";
        case C::AlreadyFriends: return "You're already friends";
        case C::CannotAddSelf: return "You can't add yourself";
        case C::SearchFailed: return "Could not search for people: {detail}";
        case C::RequestFailed: return "Could not send the friend request: {detail}";
        case C::RespondFailed: return "Could not answer the friend request: {detail}";
        case C::RespondAllFailed: return "Could not answer the friend requests: {detail}";
        case C::CancelFailed: return "Could not cancel the friend request: {detail}";
        case C::RemoveFailed: return "Could not remove the friend: {detail}";
        case C::BlockFailed: return "Could not block the user: {detail}";
        case C::UnblockFailed: return "Could not unblock the user: {detail}";
        case C::FavoriteFailed: return "Could not change the favorite: {detail}";
    }
    // A cause without a case above ends here with an empty pattern. The switch has no default, so
    // a compiler that warns about unhandled enumerators can point out a newly added cause.
    return {};
}

// Every cause goes through `framed`, even those whose pattern has no place for a detail.
std::string friends_text(const FriendsLine& line) { return framed(friends_pattern(line.cause), line.failure); }

std::optional<std::string> friends_text(const AppState& state) {
    const auto& line = state.friends.friends_notice;
    if (!line) return std::nullopt;
    return friends_text(*line);
}

std::string profile_error_text(const client::Failure& failure) {
    return framed("Could not load the profile: {detail}", failure);
}

std::optional<std::string> profile_error_text(const AppState& state) {
    const auto& failure = state.profile.profile_error;
    if (!failure) return std::nullopt;
    return profile_error_text(*failure);
}

namespace {

// `avatar_text` also takes its general line from here, so the AvatarFailed wording is used
// although `settings_failure_text` sends that cause elsewhere.
std::string_view settings_pattern(SettingsCause cause) {
    using C = SettingsCause;
    switch (cause) {
        case C::PasswordFailed: return "Could not change the password: {detail}";
        case C::ProfileFailed: return "Could not save the profile: {detail}";
        case C::AvatarFailed: return "Could not set the photo: {detail}";
        case C::AvatarRemoveFailed: return "Could not remove the photo: {detail}";
        case C::PrivacyFailed: return "Could not change the privacy setting: {detail}";
        case C::PresenceFailed: return "Could not change your status: {detail}";
        case C::HistoryFailed: return "Could not change the chat history setting: {detail}";
        case C::SessionsFailed: return "Could not sign out the other sessions: {detail}";
        case C::BotCreateFailed: return "Could not create the bot: {detail}";
        case C::BotsListFailed: return "Could not list your bots: {detail}";
        case C::BotInviteFailed: return "Could not invite the bot: {detail}";
        case C::BotTokenFailed: return "Could not make a new token: {detail}";
        case C::BotDeleteFailed: return "Could not delete the bot: {detail}";
    }
    return {};
}

// True only for a Network failure with a definite cause other than NotSent. A Network failure
// whose cause is None or NotSent does not count.
bool network_failed(const client::Failure& failure) {
    using Cause = client::Failure::Cause;
    return failure.kind == client::Failure::Kind::Network && failure.cause != Cause::NotSent &&
           failure.cause != Cause::None;
}

// The wording depends on the step that failed. NoUrl has a fixed line without a detail,
// BothUploads may report two failures, and Setting leaves the switch for the general photo line.
std::string avatar_text(const AvatarFailure& failed) {
    using Step = AvatarFailure::Step;
    switch (failed.step) {
        case Step::NoUrl: return "Server accepted the upload but returned no avatar URL";
        case Step::BothUploads:
            // A network that failed the one upload failed the other: its line says so once.
            if (network_failed(failed.fallback)) return framed("Could not upload the photo: {detail}", failed.fallback);
            // Two separate failures are both spelled out: `failure` in the parentheses, `fallback`
            // at the end. With details "A" and "B" the line reads "Avatar upload failed (A); file
            // upload also failed: B".
            return "Avatar upload failed (" + failure_detail(failed.failure) +
                   "); file upload also failed: " + failure_detail(failed.fallback);
        case Step::Setting: break;
    }
    return framed(settings_pattern(SettingsCause::AvatarFailed), failed.failure);
}

}  // namespace

// AvatarFailed must be handled first because its details are in `avatar`; the other causes are
// read from `failure`.
std::string settings_failure_text(const SettingsFailure& failed) {
    if (failed.cause == SettingsCause::AvatarFailed) return avatar_text(failed.avatar);
    return framed(settings_pattern(failed.cause), failed.failure);
}

std::string notice_text(const Notice& notice) {
    // A structured failure takes precedence over `text`, which is used only when `failed` is
    // unset.
    return notice.failed ? settings_failure_text(*notice.failed) : notice.text;
}

// A notice without a cause is finished text and is returned unchanged. Otherwise the cause picks
// the pattern, and a BadReply shortens the lines of the three read causes.
std::string admin_notice_text(const AdminNotice& notice) {
    if (!notice.cause) return notice.text;
    using C = AdminCause;
    // A reply the console could not read (an error reply to the counters among them) says
    // which read failed, and no more.
    const bool unread = notice.failure.kind == client::Failure::Kind::BadReply;
    constexpr std::string_view stats_unread = "Could not read admin stats";
    std::string_view pattern;
    switch (*notice.cause) {
        case C::StatsFailed:
            // Returned directly, bypassing `framed`, so that no detail follows the line.
            if (unread) return std::string(stats_unread);
            pattern = "Could not read admin stats: {detail}";
            break;
        case C::StatsFromUsers: {
            constexpr std::string_view fallback = "Stats API: {detail} \u2014 showing counts from user list";
            if (unread) {
                std::string text(fallback);
                return text.replace(text.find("{detail}"), 8, stats_unread);
            }
            pattern = fallback;
            break;
        }
        case C::DetailFailed:
            if (unread) return "Could not read user detail";
            pattern = "Could not read user detail: {detail}";
            break;
        // The four changes from here on do not look at `unread`: a BadReply to them is framed with
        // its detail like other failures.
        case C::RoleFailed: pattern = "Could not change the role: {detail}"; break;
        case C::SessionsFailed: pattern = "Could not revoke the sessions: {detail}"; break;
        case C::BanFailed: pattern = "Could not change the ban: {detail}"; break;
        case C::MuteFailed: pattern = "Could not change the mute: {detail}"; break;
    }
    return framed(pattern, notice.failure);
}

std::string reports_text(const ReportsFailure& failed) {
    return framed(failed.resolving ? "Could not resolve the report: {detail}" : "Could not load the reports: {detail}",
                  failed.failure);
}

// The cause is a separate argument because the failure alone does not tell which role action it
// belongs to.
std::string roles_text(RolesCause cause, const client::Failure& failure) {
    using C = RolesCause;
    std::string_view pattern;
    switch (cause) {
        case C::OverwritesNotLoaded: pattern = "Could not load the channel's permissions: {detail}"; break;
        case C::OverwriteNotSaved: pattern = "Could not change the channel's permission: {detail}"; break;
        case C::RoleNotCreated: pattern = "Could not create the role: {detail}"; break;
        case C::RoleNotChanged: pattern = "Could not change the role: {detail}"; break;
        case C::RoleNotDeleted: pattern = "Could not delete the role: {detail}"; break;
        case C::MemberRoleNotChanged: pattern = "Could not change the member's roles: {detail}"; break;
    }
    return framed(pattern, failure);
}

// Resolves a notice to its final text, so whoever receives it need not know about structured
// failures. `error` is carried over unchanged, `failed` is not passed on, and an absent notice
// stays absent.
std::optional<Notice> shown(const std::optional<Notice>& notice) {
    if (!notice) return std::nullopt;
    return Notice{notice_text(*notice), notice->error};
}

}  // namespace quorvane::status
