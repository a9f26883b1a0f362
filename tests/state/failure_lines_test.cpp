// The words of a failed call, made from its kind alone, and the lines that frame them.
#include "state/failure_lines.hpp"
#include "state/panel_lines.hpp"
#include "state/server_area_lines.hpp"
#include "state/window_lines.hpp"
#include "util/program_version.hpp"
#include "state/app_state.hpp"
#include "state/request_lines.hpp"
#include "state/status_lines.hpp"
#include "state/toast_lines.hpp"

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

namespace q = quorvane;
using Failure = q::client::Failure;
using Kind = Failure::Kind;
using Cause = Failure::Cause;

namespace {

// Makes a network failure whose cause and text are chosen apart, so that a case can pair a cause
// with words that would suggest another one.
Failure network(Cause cause, std::string text) {
    Failure f{Kind::Network, std::move(text)};
    // Set after the braces, which fill the kind and the text and leave the other fields at their
    // defaults.
    f.cause = cause;
    return f;
}

// Trusted certificates that cannot be read, as the TLS layer says it: its library in parentheses.
const char* const tls_words = "TLS setup failed: bad base64 decode (PEM routines)";

// Makes the failure of a call the backend answered with a refusal. The status decides the kind,
// and the message is kept twice: refused(404, "User not found") has the text "404: User not found"
// and the bare "User not found" beside it. The expected words in these tests show the bare one,
// without the number.
Failure refused(unsigned status, std::string message) {
    return Failure{q::client::refusal_kind(status), std::to_string(status) + ": " + message, status, message};
}

}  // namespace

// Goes through failure_detail, the part the other lines in these tests put after their own words.
// The cases turn on what may be shown as it came: readable words of the backend or the client pass
// through, while markup, parser output and blank text are replaced by fixed sentences.
TEST(FailureLines, EachKindHasItsWords) {
    Failure banned = refused(403, "Your account is banned until 1 May");
    // The helper knows a status and a message and nothing of bans, so the mark is set by hand. The
    // words come out as the backend sent them, end date included.
    banned.banned = true;
    const struct Case {
        // Names the case in a failed comparison and takes no part in the check.
        const char* what;
        Failure failure;
        // The entire expected text, compared exactly, so a changed dash or space fails as well.
        const char* words;
    } cases[] = {
        {"not reached", network(Cause::Unreached, "request failed: connect: Connection refused"),
         "Network error \u2014 check your connection and try again"},
        {"answer lost", network(Cause::AnswerLost, "read failed: end of stream"),
         "Network error \u2014 check your connection and try again"},
        {"certificate", network(Cause::UntrustedCertificate, "TLS connection failed: certificate verify failed"),
         "The server's certificate is not trusted \u2014 check the server address and your network"},
        // A failure of the network reads by its cause, whatever its words name.
        {"certificate, its words naming the connection",
         network(Cause::UntrustedCertificate, "request failed: TLS connection failed: x"),
         "The server's certificate is not trusted \u2014 check the server address and your network"},
        {"never sent", network(Cause::NotSent, "Invalid server address: no host"), "Invalid server address: no host"},
        {"never sent, its words naming the connection",
         network(Cause::NotSent, "request failed: TLS connection failed: cannot set the server name"),
         "request failed: TLS connection failed: cannot set the server name"},
        {"never sent, the TLS layer's words whole", network(Cause::NotSent, tls_words), tls_words},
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
    // Two rows with the same status show the choice: 500 with "Database locked" keeps the
    // backend's words, while 500 with "Internal Server Error" repeats the name of the status and
    // gets the fixed sentence. The same markup check reads differently by status: a page sent with
    // 502 means the server is not available, one sent with 400 means the reply could not be read.
    for (const auto& c : cases) EXPECT_EQ(q::status::failure_detail(c.failure), c.words) << c.what;
}

// Uses one failure for each of five fixed sentences. A sentence changed in failure_detail but not
// in the catalogue, or the other way round, fails here.
TEST(FailureLines, TheFixedWordsAreTheCatalogues) {
    // Every word failure_detail says without the backend's or the client's own text is listed.
    const Failure fixed[] = {network(Cause::Unreached, ""), network(Cause::UntrustedCertificate, ""),
                             Failure{Kind::BadReply, "x"}, refused(500, ""), refused(400, "")};
    // Held in one variable so that the search and the end() it is compared with belong to the same
    // range.
    const auto catalogue = q::status::failure_catalogue();
    for (const auto& f : fixed) {
        // Kept in a local because the view handed to the search points into this text.
        const auto words = q::status::failure_detail(f);
        EXPECT_NE(std::ranges::find(catalogue, std::string_view(words)), catalogue.end()) << words;
    }
}

// The rows hold progress and prompts as well as failures, and all of them are given the same
// failure. The first five must therefore leave it out: "Request sent" stays without ": Nope".
TEST(FailureLines, TheFriendsPanelSaysEachCause) {
    using C = q::FriendsCause;
    // Its detail is the single word "Nope", so what stands before it in an expected text is the
    // frame of the line itself.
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
    // Fourteen rows against the value of the last cause plus one, which holds while the causes
    // count up from zero without gaps. A cause put in before the last one stops the build until it
    // has a row; one added at the end has to take the place of FavoriteFailed here.
    static_assert(std::size(cases) == static_cast<std::size_t>(C::FavoriteFailed) + 1);
    for (const auto& c : cases) EXPECT_EQ(q::status::friends_text(q::FriendsLine{c.cause, nope}), c.says);
    // A call that did not reach the backend says the network line after what was asked.
    EXPECT_EQ(q::status::friends_text(q::FriendsLine{C::RemoveFailed, network(Cause::Unreached, "request failed: x")}),
              "Could not remove the friend: Network error \u2014 check your connection and try again");
    // The profile card has a single frame and takes no cause. A 500 whose message says more than
    // the name of the status keeps its own words here too.
    EXPECT_EQ(q::status::profile_error_text(refused(500, "Profile service down")),
              "Could not load the profile: Profile service down");
}

// Covers the settings window, the admin notices and the reports list, three places that frame the
// same detail by different rules.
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
    // Thirteen rows, tied to the causes as in the friends test: BotDeleteFailed must be the last
    // cause for the count to mean anything.
    static_assert(std::size(settings) == static_cast<std::size_t>(S::BotDeleteFailed) + 1);
    // The line holds a failure of its own and another inside the avatar part, next to the step
    // that failed. Both are the same here, so the photo rows do not tell which of the two they
    // read.
    for (const auto& c : settings)
        EXPECT_EQ(q::status::settings_failure_text({c.cause, nope, {q::AvatarFailure::Step::Setting, nope}}), c.says);

    using A = q::AdminCause;
    // A reply that could not be read. The admin lines treat it apart from a refusal, because a
    // sentence that already says "Could not read" would otherwise say it twice.
    const Failure unread{Kind::BadReply, "bad json: x"};
    const struct AdminCase {
        A cause;
        // Given per row, unlike in the tables before, since the kind of failure changes the
        // sentence: StatsFailed with the refusal ends in ": Nope", and with the unreadable reply
        // it stops after "Could not read admin stats".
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
    // The first field stays empty and the origin is Action throughout, so the cause and the
    // failure alone decide these texts.
    for (const auto& c : admin)
        EXPECT_EQ(q::status::admin_notice_text({{}, q::AdminNotice::From::Action, c.cause, c.failure}), c.says);
    // The flag tells which call failed: false is the loading of the list, true the resolving of
    // one report.
    EXPECT_EQ(q::status::reports_text({false, nope}), "Could not load the reports: Nope");
    EXPECT_EQ(q::status::reports_text({true, nope}), "Could not resolve the report: Nope");
}

// Beside the words, each row checks is_prompt, which tells a request for missing input from a
// failure or a rule that forbids the action.
TEST(FailureLines, TheServerAreaSaysWhatWasAsked) {
    using C = q::ServerCause;
    const Failure nope = refused(403, "Nope");
    const struct Case {
        C cause;
        const char* says;
        // False unless a row says otherwise. The two rows that ask for a name set it; the refusals
        // the client words itself, such as "Icon must be under 2MB", are not prompts.
        bool prompt = false;
    } cases[] = {
        {C::EnterServerName, "Enter a server name", true},
        {C::EnterChannelName, "Enter a channel name", true},
        {C::OnlyOwnerRenames, "Only the server owner can rename the server"},
        {C::OnlyOwnerChangesIcon, "Only the server owner can change the icon"},
        {C::IconTooLarge, "Icon must be under 2MB"},
        {C::MuteNotTemporary, "Server mute must be temporary"},
        {C::PermissionNotStored, "This permission can't be changed"},
        {C::CreateFailed, "Could not create the server: Nope"},
        {C::JoinFailed, "Could not join the server: Nope"},
        {C::RenameFailed, "Could not rename the server: Nope"},
        {C::InviteCodeFailed, "Could not make a new invite code: Nope"},
        {C::KickFailed, "Could not kick the member: Nope"},
        {C::DeleteFailed, "Could not delete \"Guild\": Nope"},
        {C::DescriptionFailed, "Could not change the description: Nope"},
        {C::OwnershipFailed, "Could not transfer the server: Nope"},
        {C::WelcomeChannelFailed, "Could not change the welcome channel: Nope"},
        {C::InvitesPauseFailed, "Could not pause the invites: Nope"},
        {C::InvitesResumeFailed, "Could not resume the invites: Nope"},
        {C::IconFailed, "Could not set the server icon: Nope"},
        {C::IconRemoveFailed, "Could not remove the server icon: Nope"},
        {C::SlugFailed, "Could not set the custom URL: Nope"},
        {C::SlugClearFailed, "Could not clear the custom URL: Nope"},
        {C::MemberMuteFailed, "Could not mute the member: Nope"},
        {C::MemberUnmuteFailed, "Could not unmute the member: Nope"},
        {C::ChannelCreateFailed, "Could not create the channel: Nope"},
        {C::ChannelRenameFailed, "Could not rename the channel: Nope"},
        {C::ChannelDeleteFailed, "Could not delete the channel: Nope"},
        {C::ChannelMoveFailed, "Could not move the channel: Nope"},
        {C::OverwritesNotLoaded, "Could not load the channel's permissions: Nope"},
        {C::OverwriteNotSaved, "Could not change the channel's permission: Nope"},
        {C::RoleNotCreated, "Could not create the role: Nope"},
        {C::RoleNotChanged, "Could not change the role: Nope"},
        {C::RoleNotDeleted, "Could not delete the role: Nope"},
        {C::MemberRoleNotChanged, "Could not change the member's roles: Nope"},
        {C::RoomRefused, "No voice here"},
    };
    // Thirty-five rows for causes counted from zero to RoomRefused, so a cause added in between
    // without its words does not build.
    static_assert(std::size(cases) == static_cast<std::size_t>(C::RoomRefused) + 1);
    for (const auto& c : cases) {
        // Each cause gets the same fully filled line and must pick its own parts. DeleteFailed
        // takes the name "Guild", RoomRefused takes the room's words and ignores "Nope", and the
        // fixed sentences take nothing.
        const q::ServerLine line{c.cause, nope, "Guild", q::RoomLine{q::RoomCause::JoinRefused, "No voice here"}};
        // The number of the cause is printed because its text may be the very thing that is wrong.
        EXPECT_EQ(q::status::server_area_text(line), c.says) << static_cast<int>(c.cause);
        EXPECT_EQ(q::is_prompt(c.cause), c.prompt) << c.says;
    }
    // A deletion of a server whose name is not known, and a name or words holding a placeholder.
    EXPECT_EQ(q::status::server_area_text({C::DeleteFailed, nope}), "Could not delete the server: Nope");
    // The name is "{detail}" and the backend's message is "{name}", so the pattern has to be
    // filled in one go. Filling the name first and then searching the result again would find the
    // name's own "{detail}" and give "{name}" in both places.
    EXPECT_EQ(q::status::server_area_text({C::DeleteFailed, refused(400, "{name}"), "{detail}"}),
              "Could not delete \"{detail}\": {name}");
    // The frame names the request while the tail comes from the cause; the raw "request failed: x"
    // is not shown.
    EXPECT_EQ(q::status::server_area_text({C::CreateFailed, network(Cause::Unreached, "request failed: x")}),
              "Could not create the server: Network error \u2014 check your connection and try again");
}

// The camera's reasons are joined to a sentence chosen by kind, and a code that was read but is no
// server link has a sentence of its own.
TEST(FailureLines, TheScannerSaysWhyItStopped) {
    using K = q::platform::ScanFailure::Kind;
    const struct Case {
        // The leading flag is true when a code was read that is not a server link, and then no
        // camera failure is given. With false, the failure's kind and text make the words.
        // NoSupport and NoCamera share the opening "no camera available:", but NoSupport brings
        // its own reason since it carries no text.
        q::ScanStop stop;
        const char* says;
    } cases[] = {
        {{true}, "That QR code is not a server link"},
        {{false, {K::NoSupport}}, "no camera available: this client has no camera support"},
        {{false, {K::NoCamera, "busy"}}, "no camera available: busy"},
        {{false, {K::NotStarted, "no format"}}, "could not start camera stream: no format"},
        {{false, {K::ReadFailed, "late"}}, "camera read failed repeatedly: late"},
        {{false, {K::NoThread, "Resource temporarily unavailable"}},
         "could not start the camera: Resource temporarily unavailable"},
    };
    for (const auto& c : cases) EXPECT_EQ(q::status::scan_text(c.stop), c.says);
}

// One line covers the check, the download and the install, so the rows differ in which of its
// later fields they fill.
TEST(FailureLines, TheAboutPageSaysWhereTheUpdateIs) {
    using C = q::UpdateLine::Cause;
    using U = q::api::UpdateFailure::Kind;
    using I = q::api::InstallFailure::Kind;
    // Taken from the program, so the two rows that quote the running version still hold after it
    // changes.
    const std::string own(q::util::program_version);
    const struct Case {
        // The fields are the cause, a version, the failure of a check and the failure of an
        // install. Empty braces step over the unused ones: a NotInstalled row skips two to reach
        // the install failure, a CheckFailed row skips one.
        q::UpdateLine line;
        // A string and not a literal like in the other tables, because some rows are put together
        // with the running version at run time.
        std::string says;
    } cases[] = {
        {{C::Checking}, "Checking..."},
        {{C::UpToDate}, "You're up to date."},
        {{C::Downloaded, "1.2"}, "Update to v1.2 downloaded \u2014 installs next time Quorvane restarts."},
        {{C::Ready}, "Update ready. Press Restart & install."},
        {{C::CheckFailed, {}, {U::NoServer}}, "Update check failed: Couldn't check for updates: no update server is configured"},
        {{C::CheckFailed, {}, {U::VersionNotRead, {}, "download failed: timed out"}},
         "Update check failed: Couldn't check for updates: download failed: timed out"},
        {{C::CheckFailed, {}, {U::NoVersion}}, "Update check failed: Couldn't check for updates: the server gave no version"},
        {{C::CheckFailed, {}, {U::NoExecutable}}, "Update check failed: couldn't locate the running executable"},
        {{C::CheckFailed, {}, {U::CannotReplace, "2"}},
         "Update check failed: Update v2 is available. This copy of Quorvane can't replace itself; update it the way it "
         "was installed."},
        {{C::CheckFailed, {}, {U::NoPackage, "2"}},
         "Update check failed: Update v2 is advertised, but no package for your build (v" + own +
             ") is on the server. Need deltas/Quorvane-" + own + "-2.delta or Quorvane.exe (404)."},
        {{C::CheckFailed, {}, {U::DownloadFailed, "2", "download exceeded the size cap"}},
         "Update check failed: No usable delta for " + own + "\u21922, and full download failed: download exceeded the size cap"},
        {{C::CheckFailed, {}, {U::NoSignature, "2"}},
         "Update check failed: Refusing update v2: no valid signature file on the server and this build requires signed "
         "releases"},
        {{C::CheckFailed, {}, {U::BadSignature, "2", "signature doesn't match the downloaded exe"}},
         "Update check failed: Refusing update v2: signature doesn't match the downloaded exe"},
        {{C::CheckFailed, {}, {U::NotSaved, "2", "disk full"}}, "Update check failed: couldn't save downloaded update: disk full"},
        {{C::CheckFailed, {}, {U::SignatureNotSaved, "2", "disk full"}},
         "Update check failed: couldn't save update signature: disk full"},
        {{C::Verifying}, "Checking the update before the restart..."},
        {{C::NotInstalled, {}, {}, {I::NotUpdatable}}, "Update not installed: this copy cannot be updated"},
        {{C::NotInstalled, {}, {}, {I::Moved}}, "Update not installed: the update is not where it was saved"},
        {{C::NotInstalled, {}, {}, {I::Unreadable}}, "Update not installed: the downloaded file cannot be read"},
        {{C::NotInstalled, {}, {}, {I::SignatureMissing}}, "Update not installed: its signature file is missing"},
        {{C::NotInstalled, {}, {}, {I::BadSignature, "embedded update key must be 32 bytes"}},
         "Update not installed: embedded update key must be 32 bytes"},
    };
    // The words are built in layers. CheckFailed gives "Update check failed: " and the kind adds
    // the rest: NoVersion adds "Couldn't check for updates: the server gave no version", while
    // CannotReplace with "2" names the found version as v2. The texts given with DownloadFailed,
    // BadSignature and NotSaved appear unchanged at the end.
    for (const auto& c : cases) EXPECT_EQ(q::status::update_text(c.line), c.says);

    using T = q::tray_event::Failed::Kind;
    // This kind has a complete sentence, so no text is passed with it.
    EXPECT_EQ(q::status::tray_failure_words({T::NoSystemTray}), "tray icon registration failed: the desktop has no system tray");
    // The text of the crash follows the fixed opening as it came.
    EXPECT_EQ(q::status::tray_failure_words({T::Crashed, "bad_alloc"}), "tray thread panicked: bad_alloc");
}

// Gathers the lines of chat, pins, links, groups, verification, calls and kept refusals. They
// share the detail but not the frame, and some of the functions read their line from the state
// while others are handed it.
TEST(FailureLines, TheConversationsRequestsSayWhatWasAsked) {
    using C = q::ChatCause;
    const Failure nope = refused(403, "Nope");
    // chat_text takes the state beside the line. An untouched one is enough here, so these texts
    // come from the line alone.
    const q::AppState none;
    // No size check ties this list to the causes, so a new chat cause does not stop the build and
    // its row has to be added by hand.
    const std::pair<C, const char*> chat[] = {
        {C::SendFailed, "Could not send the message: Nope"},
        {C::ClearHistoryFailed, "Server history: Nope"},
        {C::OlderPageFailed, "Could not load older messages: Nope"},
        {C::SendUnchecked, "Could not check whether the message was sent: Nope"},
        {C::GroupEncryption, "Group encryption: Nope"},
        {C::EditFailed, "Could not edit the message: Nope"},
        {C::DeleteFailed, "Could not delete the message: Nope"},
        {C::PurgeFailed, "Could not delete the message for good: Nope"},
        {C::ReportFailed, "Could not report the message: Nope"},
        {C::ReactionFailed, "Could not change the reaction: Nope"},
        {C::DirectNotOpened, "Could not open the conversation: Nope"},
        {C::SupportNotOpened, "Could not open the support chat: Nope"},
    };
    for (const auto& [cause, says] : chat) EXPECT_EQ(q::status::chat_text(none, q::ChatLine{cause, nope}), says);
    // A clear whose passes ran out with the backend not done says how far it went.
    EXPECT_EQ(q::status::chat_text(none, q::ChatLine{q::ClearStopped{100, 3}}),
              "Server history: stopped after 100 passes with 3 messages removed; some messages may remain on the server");
    // Both counts are one, to check that "pass" and "message" each lose their plural.
    EXPECT_EQ(q::status::chat_text(none, q::ChatLine{q::ClearStopped{1, 1}}),
              "Server history: stopped after 1 pass with 1 message removed; some messages may remain on the server");
    // Zero has a sentence without a count, one is singular and three plural, which covers the
    // three forms.
    EXPECT_EQ(q::status::chat_cleared_text(0), "Chat cleared (server + local caches)");
    EXPECT_EQ(q::status::chat_cleared_text(1), "Chat cleared \u00b7 1 message removed from server");
    EXPECT_EQ(q::status::chat_cleared_text(3), "Chat cleared \u00b7 3 messages removed from server");
    // The flag is what was asked for: true for pinning, false for unpinning.
    EXPECT_EQ(q::status::pin_failure_text(true, nope), "Could not pin the message: Nope");
    EXPECT_EQ(q::status::pin_failure_text(false, nope), "Could not unpin the message: Nope");
    // said_toast is handed finished text, so the detail is worked out before the toast is made and
    // toast_text just puts the frame in front of it.
    EXPECT_EQ(q::status::toast_text(q::said_toast(q::ToastCause::SignedOutHereOnly,
                                                  q::status::failure_detail(network(Cause::Unreached, "request failed: x")))),
              "Signed out here, but the server could not end the session: Network error \u2014 check your connection and "
              "try again");

    using L = q::status::LinksCause;
    const std::pair<L, const char*> links[] = {
        {L::LinkNotRead, "Could not open the link: Nope"},
        {L::JoinFailed, "Could not join the server: Nope"},
        {L::SearchFailed, "Could not search the messages: Nope"},
    };
    // Three rows up to SearchFailed, which must stay the last of these causes for the count to
    // hold.
    static_assert(std::size(links) == static_cast<std::size_t>(L::SearchFailed) + 1);
    for (const auto& [cause, says] : links) EXPECT_EQ(q::status::links_text(cause, nope), says);

    // One state serves the group, verification and call checks. Each assignment replaces the line
    // before it, so the order matters within a field but not between fields.
    q::AppState s;
    // A form that is not filled in is no failed call: the line has no failure, and its sentence
    // asks for what is missing.
    s.conversations.group_error = q::GroupLine{q::GroupLine::Cause::Incomplete};
    EXPECT_EQ(q::status::group_error_text(s), "Enter a name and select at least one friend");
    s.conversations.group_error = q::GroupLine{q::GroupLine::Cause::CreateFailed, nope};
    EXPECT_EQ(q::status::group_error_text(s), "Could not create the group: Nope");
    // The verification page puts no frame before the detail, so "Invalid code" stands alone, and
    // an unreadable reply below gives just the fixed sentence.
    s.verify.verify_error = q::AuthLine{q::AuthCause::Failed, refused(400, "Invalid code")};
    EXPECT_EQ(q::status::verify_text(s), "Invalid code");
    s.verify.verify_error = q::AuthLine{q::AuthCause::Failed, Failure{Kind::BadReply, "bad json: x"}};
    EXPECT_EQ(q::status::verify_text(s), "The server sent a reply that could not be read");

    // The blanks around the backend's message are gone before it is joined, otherwise two spaces
    // would follow the colon.
    EXPECT_EQ(q::status::call_text(s, q::CallLine{q::CallCause::DeclineRefused, refused(409, " Not ringing ")}),
              "Could not decline the call: Not ringing");
    // With an empty message there is nothing of the backend's to quote, so the status of 500 picks
    // the fixed sentence that ends the line.
    EXPECT_EQ(q::status::call_text(s, q::CallLine{q::CallCause::HangUpRefused, refused(500, "")}),
              "Could not hang up: The server is not available right now \u2014 try again later");

    // The refusal an outbox entry keeps is the backend's message; one that says nothing a person
    // can read has the fixed words.
    EXPECT_EQ(q::status::kept_refusal_detail(" Your account is muted "), "Your account is muted");
    // Works from the text alone, with no status to go by. Markup is therefore always a reply that
    // could not be read here, whereas a failure with status 502 and a page for its message says
    // the server is not available.
    EXPECT_EQ(q::status::kept_refusal_detail("request failed"), "Something went wrong");
    EXPECT_EQ(q::status::kept_refusal_detail("<html>"), "The server sent a reply that could not be read");

    // Every fixed text and pattern of these lines is in their catalogue.
    const auto catalogue = q::status::request_catalogue();
    // The catalogue lists patterns with "{detail}" still in place, so the search uses the unfilled
    // form and not a finished line such as "Could not pin the message: Nope".
    for (const std::string_view fixed : {"Chat cleared (server + local caches)", "Could not pin the message: {detail}",
                                         "Could not create the group: {detail}", "Could not join the server: {detail}",
                                         "Enter a name and select at least one friend"})
        EXPECT_NE(std::ranges::find(catalogue, fixed), catalogue.end()) << fixed;
}
