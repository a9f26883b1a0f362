// The sign-in view's rules, step by step on the reducer: texts, trimming, the order of the
// checks, and the arguments that leave with a request.
#include <unistd.h>

#include <array>

#include <boost/asio/io_context.hpp>

#include "platform/data_dir.hpp"
#include "crypto/stores/local_settings.hpp"
#include "net/client/client.hpp"
#include "state/request_lines.hpp"
#include "state/rules/auth_form.hpp"
#include "state/update/reduce.hpp"
#include "store_jobs.hpp"
#include "toasts.hpp"
#include "util/private_home.hpp"

#include <gtest/gtest.h>

#include "state/status_lines.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace job = quorvane::job;

namespace {

// A client whose executor never runs: the reducer may hand it tokens and start its
// connection, and nothing goes out.
struct Connected {
    // Declared before the state because members are destroyed in reverse order: the client held in
    // s was built on this context's executor, so it has to go first. Keep this order when adding
    // members.
    boost::asio::io_context io;
    q::AppState s;
    // Supplies the two things the reducer needs from a running program: a data folder and a
    // client. A plain AppState has no client, and the tests use one when they want the offline
    // behaviour.
    Connected() {
        s.local.data_dir = q::platform::app_data_folder();
        s.connection.client = std::make_shared<q::client::ApiClient>(io.get_executor(), "http://127.0.0.1:1");
    }
    // Changes s in place and hands back the effect without running it, so a test sees the new
    // state at once and decides itself what becomes of the work.
    q::Effect post(q::ConnectionMsg m) { return q::update::reduce(s, std::move(m)); }
};

// Finds the first connection job of type J in an effect by opening its layers in turn: effect,
// job, connection area, then J. A layer that holds something else gives nullopt, so callers can
// pass effects of other kinds.
template <class J>
std::optional<J> job_of(const q::Effect& e) {
    // A copy: the effect is usually a temporary that ends with the statement. A batch is searched
    // in order, so a sign-in that also unlocks the history vault still shows its task.
    if (const auto* batch = std::get_if<std::vector<q::Effect>>(&e.kind)) {
        // The call is recursive, so batches inside batches are searched too, depth first, and the
        // first match wins.
        for (const auto& part : *batch) {
            if (auto found = job_of<J>(part)) return found;
        }
        return std::nullopt;
    }
    // Each step tests the pointer before it, so an effect with no job, or with a job of another
    // area, falls through to nullopt instead of being dereferenced.
    const auto* j = e.job();
    const auto* area = j ? std::get_if<q::ConnectionJob>(j) : nullptr;
    const auto* job = area ? std::get_if<J>(area) : nullptr;
    return job ? std::optional<J>(*job) : std::nullopt;
}

using Call = job::Call<q::ConnectionTask>;
using q::ConnectionTask;

//! The single call of `task` the effect starts, if any.
std::optional<Call> call_of(const q::Effect& e, std::initializer_list<ConnectionTask> tasks) {
    // Only the first Call in the effect is compared with the wanted tasks. If a batch starts some
    // other call ahead of the wanted one, the result is nullopt, so the order of calls within a
    // batch matters to these tests.
    auto call = job_of<Call>(e);
    if (!call || std::ranges::find(tasks, call->task) == tasks.end()) return std::nullopt;
    return call;
}

// A missing key and a value that is not a string both read as "<missing>", so a wrong argument
// shows up as a plain text mismatch rather than a null dereference.
std::string text_arg(const q::api::BackendObject& args, const std::string& key) {
    const auto it = args.find(key);
    return it == args.end() || !it->second.as_string() ? "<missing>" : *it->second.as_string();
}

using Opt = std::optional<std::string>;

// One submission and what it should lead to. Mode 0 is sign-in and mode 1 is sign-up. An empty
// sent_username means that no request may start, and the other sent_ fields are then not looked
// at.
struct CredentialCase {
    std::uint8_t mode;
    std::string username, password, display_name, email;
    Opt username_error, password_error, email_error;
    // When a request starts: its arguments ("" display name and e-mail in sign-in mode).
    std::string sent_username, sent_display_name, sent_email;
};

}  // namespace

// Each row fills a new form, submits it once and checks three things together: the error beside
// each field, the busy flag, and the arguments of the request or its absence.
TEST(SignInForm, ChecksAndTrimsEachFieldInOrder) {
    const Opt none;
    const Opt no_name = "Enter a username", no_password = "Enter a password",
              short_name = "Username must be at least 3 characters",
              bad_name = "Username can only use letters, numbers, _ and -",
              short_password = "Password must be at least 6 characters", bad_email = "Enter a valid email address";
    // Sign-in reports both blank fields at once, while sign-up stops at its first failure: "al"
    // with "abc" breaks both length rules but shows only the name's. The row with "12345" and no
    // address shows that the password is checked before the e-mail. Six accented letters satisfy
    // the six-character minimum, so that row goes on to fail on its empty address. With no display
    // name, the user name is sent in its place, as "al-i_ce9" shows.
    const CredentialCase cases[] = {
        // Sign in: trimmed name, password as typed, no length rules.
        {0, "  alice  ", " ab ", "", "", none, none, none, "alice", "", ""},
        {0, "", "", "", "", no_name, no_password, none, "", "", ""},
        {0, "   ", "pw", "", "", no_name, none, none, "", "", ""},
        {0, "bob", "", "", "", none, no_password, none, "", "", ""},
        // Sign up: the first failing rule only.
        {1, "al", "abc", "", "a@b.c", short_name, none, none, "", "", ""},
        {1, "bad name!", "secret1", "", "a@b.c", bad_name, none, none, "", "", ""},
        {1, "\u00e5lice", "secret1", "", "a@b.c", bad_name, none, none, "", "", ""},
        {1, "alice", "12345", "", "", none, short_password, none, "", "", ""},
        {1, "alice", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "", "", none, none, bad_email, "", "", ""},
        {1, "alice", "secret1", "", "alice@example", none, none, bad_email, "", "", ""},
        {1, "alice", "secret1", "", "alice.example", none, none, bad_email, "", "", ""},
        {1, "al-i_ce9", "secret1", "", " a@b.c ", none, none, none, "al-i_ce9", "al-i_ce9", "a@b.c"},
        {1, " alice ", " secret ", "  Alice A  ", "a@b.c", none, none, none, "alice", "Alice A", "a@b.c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.username + " / " + c.password + " / mode " + std::to_string(c.mode));
        // A new state for every row, so that an error or busy flag left by one row cannot decide
        // the next.
        Connected t;
        // The mode goes first because changing it can clear fields: the reset test below sees the
        // code and the repeated password emptied by a SetAuthMode.
        t.post(msg::SetAuthMode{c.mode});
        t.post(msg::AuthInput1Changed{c.username});
        t.post(msg::AuthInput2Changed{c.password});
        t.post(msg::AuthInput3Changed{c.display_name});
        t.post(msg::AuthInput4Changed{c.email});
        // Kept in a named variable because it is examined twice, for the call it starts and for
        // being empty.
        const q::Effect e = t.post(msg::SubmitAuthForm{});
        const auto& f = t.s.auth;
        EXPECT_EQ(f.auth_username_error, c.username_error);
        EXPECT_EQ(f.auth_password_error, c.password_error);
        EXPECT_EQ(f.auth_email_error, c.email_error);
        const auto sign_in = call_of(e, {ConnectionTask::SignIn, ConnectionTask::SignUp});
        // Busy must be set exactly when a request leaves. Set without one, no answer would ever
        // come to clear it, and the form would stay locked.
        EXPECT_EQ(f.auth_busy, sign_in.has_value());
        // A rejected form must produce no effect at all, not merely no sign-in call.
        if (c.sent_username.empty()) {
            EXPECT_TRUE(e.is_none());
            continue;
        }
        // An ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(sign_in);
        EXPECT_EQ(sign_in->task, c.mode == 0 ? ConnectionTask::SignIn : ConnectionTask::SignUp);
        EXPECT_EQ(text_arg(sign_in->args, "username"), c.sent_username);
        // Compared with the typed text, so " secret " must leave with both of its blanks: trimming
        // would change the password.
        EXPECT_EQ(text_arg(sign_in->args, "password"), c.password);
        // The trimmed name is written back to the form as well as sent: "  alice  " becomes
        // "alice" in the field.
        EXPECT_EQ(f.auth_username, c.sent_username);
        // The count catches arguments that should not be there: two for sign-in (name and
        // password), four for sign-up (also display name and e-mail).
        EXPECT_EQ(sign_in->args.size(), c.mode == 0 ? 2u : 4u);
        if (c.mode == 1) {
            EXPECT_EQ(text_arg(sign_in->args, "displayName"), c.sent_display_name);
            EXPECT_EQ(text_arg(sign_in->args, "email"), c.sent_email);
        }
    }
}

// Two reasons for a valid form to start nothing: there is no client yet, which is explained to the
// user, or a request is already under way.
TEST(SignInForm, OneRequestAtATimeAndNoneBeforeTheClient) {
    q::AppState offline;
    // This state has no client, yet typing still works; only the submission is held back, with a
    // line that says why.
    q::update::reduce(offline, q::ConnectionMsg{msg::AuthInput1Changed{"alice"}});
    q::update::reduce(offline, q::ConnectionMsg{msg::AuthInput2Changed{"secret"}});
    EXPECT_TRUE(q::update::reduce(offline, q::ConnectionMsg{msg::SubmitAuthForm{}}).is_none());
    EXPECT_EQ(quorvane::status::auth_text(offline), "Still connecting\u2026 wait a second, or press Retry.");

    Connected t;
    t.post(msg::AuthInput1Changed{"alice"});
    t.post(msg::AuthInput2Changed{"secret"});
    EXPECT_TRUE(call_of(t.post(msg::SubmitAuthForm{}), {ConnectionTask::SignIn}));
    // The form is unchanged and still valid, so it is the busy flag set by the first submission
    // that stops this one.
    EXPECT_TRUE(t.post(msg::SubmitAuthForm{}).is_none());
    // Typing clears the line it belongs to; the user name loses only its leading blanks.
    t.post(msg::AuthInput1Changed{"  bob  "});
    EXPECT_EQ(t.s.auth.auth_username, "bob  ");
    // The failure carries both a text with the status in front and the backend's bare message. The
    // line shown below is the message, without "401: ".
    t.post(msg::SignedIn{std::unexpected(q::client::Failure{q::client::Failure::Kind::Refused, "401: Invalid credentials", 401, "Invalid credentials"})});
    EXPECT_FALSE(t.s.auth.auth_busy);
    EXPECT_EQ(quorvane::status::auth_text(t.s), "Invalid credentials");
    EXPECT_FALSE(t.s.connection.session);
}

// The filter works while typing, so the stored code holds at most six digits however it was
// pasted.
TEST(SignInForm, TheResetCodeKeepsSixDigits) {
    // Other characters are dropped before the length is cut: "12-34 56x7" leaves 1234567, then
    // 123456. Only ASCII digits count, so the two Arabic-Indic ones vanish. The code is text and
    // not a number, which is why "00 1" keeps its zeros as "001".
    const std::pair<const char*, const char*> cases[] = {
        {"12-34 56x7", "123456"}, {"1234567", "123456"}, {"abc", ""}, {"\u0661\u0662", ""}, {"00 1", "001"}};
    for (const auto& [typed, kept] : cases) {
        Connected t;
        t.post(msg::AuthInput6Changed{typed});
        EXPECT_EQ(t.s.auth.auth_reset_code, kept) << typed;
    }
}

// Mode 2 uses the same submit message for both stages: until reset_code_sent is set it asks for a
// code, afterwards it sends the code with the new password. One state is carried through the whole
// test because the second stage depends on the first.
TEST(SignInForm, TheResetRunsInTwoStages) {
    Connected t;
    t.post(msg::SetAuthMode{2});
    t.post(msg::AuthInput4Changed{"nobody"});
    EXPECT_TRUE(t.post(msg::SubmitAuthForm{}).is_none());
    EXPECT_EQ(t.s.auth.auth_email_error, "Enter a valid email address");

    t.post(msg::AuthInput4Changed{" ann@example.org "});
    const auto request = call_of(t.post(msg::SubmitAuthForm{}), {ConnectionTask::RequestPasswordReset});
    ASSERT_TRUE(request);
    // The whole object is compared, so the address must be trimmed and nothing else may be sent
    // with it.
    EXPECT_EQ(request->args, (q::api::BackendObject{{"email", "ann@example.org"}}));
    // With no failure inside, this message is the success answer. It opens the second stage and
    // also ends the first request, without which the later submissions would be held back.
    t.post(msg::PasswordResetRequestDone{});
    EXPECT_TRUE(t.s.auth.reset_code_sent);
    EXPECT_EQ(q::testing::shown_toast(t.s), "If that email is registered, a code is on its way");

    struct Case {
        const char* code;
        const char* password;
        const char* confirm;
        Opt form_error, password_error;
    };
    // The checks run in the order code, password length, match: "12345" typed twice matches but is
    // reported as too short. The repeated password is compared as typed, so "secret1 " with a
    // trailing blank does not match "secret1".
    const Case second[] = {
        {"12345", "secret1", "secret1", "Enter the 6-digit code from your email", {}},
        {"123456", "12345", "12345", {}, "Password must be at least 6 characters"},
        {"123456", "secret1", "secret2", {}, "Passwords don't match"},
        {"123456", "secret1", "secret1 ", {}, "Passwords don't match"},
    };
    // The rows share one state, so each sets all three inputs again. Row two also proves that the
    // form error of row one is gone, since it expects none.
    for (const auto& c : second) {
        t.post(msg::AuthInput6Changed{c.code});
        t.post(msg::AuthInput2Changed{c.password});
        t.post(msg::AuthInput5Changed{c.confirm});
        EXPECT_TRUE(t.post(msg::SubmitAuthForm{}).is_none()) << c.code;
        EXPECT_EQ(quorvane::status::auth_text(t.s), c.form_error);
        EXPECT_EQ(t.s.auth.auth_password_error, c.password_error);
        EXPECT_FALSE(t.s.auth.auth_busy);  // the user can correct and send again at once
    }
    // The inner blank is filtered out as it is typed, so the request below carries "654321", while
    // the password keeps its outer blanks in the field and in the request.
    t.post(msg::AuthInput6Changed{"654 321"});
    t.post(msg::AuthInput2Changed{" new pw "});
    t.post(msg::AuthInput5Changed{" new pw "});
    const auto reset = call_of(t.post(msg::SubmitAuthForm{}), {ConnectionTask::ResetPasswordWithCode});
    ASSERT_TRUE(reset);
    // The address is not typed again: it comes from the first stage, trimmed in the same way.
    EXPECT_EQ(reset->args,
              (q::api::BackendObject{{"email", "ann@example.org"}, {"code", "654321"}, {"newPassword", " new pw "}}));

    // Leaving reset mode forgets its second stage.
    t.post(msg::PasswordResetDone{q::client::Failure{q::client::Failure::Kind::Refused, "400: Invalid or expired code", 400, "Invalid or expired code"}});
    EXPECT_EQ(quorvane::status::auth_text(t.s), "Invalid or expired code");
    // Going back to sign-in must also drop the refusal line, the code and the repeated password,
    // or a later reset would open in its second stage with old input.
    t.post(msg::SetAuthMode{0});
    EXPECT_FALSE(t.s.auth.reset_code_sent);
    EXPECT_EQ(t.s.auth.auth_reset_code, "");
    EXPECT_EQ(t.s.auth.auth_password_confirm, "");
    EXPECT_FALSE(t.s.auth.auth_error);
}

// Follows one successful answer to every place it must reach: the session file, the client, the
// state, the toast, the verification view and the call that describes this device.
TEST(SignInForm, ASignInSavesTheTokenAndAnnouncesThisDevice) {
    // Comes before Connected, whose constructor already asks for the application's data folder.
    PrivateHome home;
    Connected t;
    q::api::AuthSession session;
    session.user_id = "u1";
    session.token = "tok-1";
    session.email = "ann@example.org";
    // Set by hand to stand for a form whose request is under way, so that the checks below can
    // show the answer clearing both the flag and the password.
    t.s.auth.auth_busy = true;
    t.s.auth.auth_password = "secret";
    const q::Effect e = t.post(msg::SignedIn{session});
    // The reducer only describes the saving, as jobs in the effect. They have to be run here
    // before the session file can be read back.
    q::testing::run_store_jobs(e);
    EXPECT_EQ(q::crypto::load_session_file(q::platform::app_data_folder()), "tok-1");
    // The client is given the token by the reducer itself, so later requests can use it whether or
    // not the file was written.
    EXPECT_EQ(q::client::session_token(*t.s.connection.client), "tok-1");
    EXPECT_EQ(t.s.connection.session, session);
    EXPECT_EQ(t.s.auth.auth_password, "");
    EXPECT_FALSE(t.s.auth.auth_busy);
    EXPECT_EQ(q::testing::shown_toast(t.s), "Signed in");
    // The address is known: the verification view opens at its code stage.
    EXPECT_EQ(t.s.verify.verify_email, "ann@example.org");
    EXPECT_TRUE(t.s.verify.verify_code_sent);

    // The array starts zeroed and gethostname is told one byte less than its size, so the last
    // byte stays zero and the name is terminated even if it had to be cut short.
    std::array<char, 256> host{};
    ASSERT_EQ(gethostname(host.data(), host.size() - 1), 0);
    // The touch call travels in the same effect as the store jobs, so call_of has to find it
    // within the batch.
    const auto touch = call_of(e, {ConnectionTask::TouchSession});
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->args, (q::api::BackendObject{{"sessionToken", "tok-1"},
                                                  {"deviceName", std::string("linux \u00b7 ") + host.data()},
                                                  {"platform", "desktop"}}));
}

// The same button has two meanings: without a client it asks for a connection to the configured
// address, and with one it only reports that the connection exists.
TEST(SignInForm, RetryConnectsOnlyWithoutAClient) {
    q::AppState s;
    s.connection.api_url = "http://127.0.0.1:1";
    // An old error is put in place so that the loop can show Retry clearing it.
    s.auth.auth_error = quorvane::AuthLine{quorvane::AuthCause::StillConnecting};
    // The returned Connect is never run, so the state still has no client on the second round. A
    // second press must therefore ask again and not be swallowed.
    for (int i = 0; i < 2; ++i) {
        const q::Effect e = q::update::reduce(s, q::ConnectionMsg{msg::SignInViewAction{}});
        const auto connect = job_of<job::Connect>(e);
        ASSERT_TRUE(connect);
        EXPECT_EQ(connect->api_url, "http://127.0.0.1:1");
        EXPECT_EQ(quorvane::status::server_text(s), "Reconnecting\u2026");
        EXPECT_FALSE(s.auth.auth_error);
    }
    Connected t;
    EXPECT_TRUE(t.post(msg::SignInViewAction{}).is_none());
    EXPECT_EQ(quorvane::status::server_text(t.s), "Already connected");
}

// Retry shows beside a connection failure only: it connects again or asks again for the saved
// sign-in, which changes nothing for a refusal of what was typed.
TEST(SignInForm, RetryIsOfferedForConnectionFailuresOnly) {
    // Passes the three facts the rule depends on: whether a client exists, whether a sign-in is
    // waiting to be restored, and the error on the form.
    const auto offered = [](const q::AppState& s) {
        return q::auth_form::offers_retry(s.connection.client != nullptr, s.connection.saved_session.has_value(),
                                          s.auth.auth_error);
    };
    q::AppState offline;
    // Having no client is not enough by itself: before anything has failed there is no line for
    // Retry to stand beside.
    EXPECT_FALSE(offered(offline));
    offline.auth.auth_username = "alice";
    offline.auth.auth_password = "secret";
    q::update::reduce(offline, q::ConnectionMsg{msg::SubmitAuthForm{}});
    EXPECT_TRUE(offered(offline)) << *quorvane::status::auth_text(offline);

    using Failure = q::client::Failure;
    using Kind = Failure::Kind;
    using Network = Failure::Cause;
    // What counts is whether the request got an answer, not how bad the answer was. A 502 page and
    // an unreadable reply both came from a server that was reached, so neither offers Retry; a
    // lost or refused connection does.
    struct Case {
        Failure failure;
        bool retry;
    } cases[] = {
        {Failure{Kind::Refused, "401: Invalid credentials", 401, "Invalid credentials"}, false},
        {Failure{Kind::Refused, "409: Username taken", 409, "Username taken"}, false},
        {Failure{Kind::Network, "read failed: connection lost: end of stream", 0, "", Network::AnswerLost}, true},
        {Failure{Kind::Network, "request failed: connection failed: Connection refused", 0, "", Network::Unreached}, true},
        {Failure{Kind::Refused, "502: <html>Bad Gateway</html>", 502, "<html>Bad Gateway</html>"}, false},  // the backend's side was reached
        {Failure{Kind::BadReply, "bad json: parse error at line 1, column 1"}, false},
    };
    for (const auto& c : cases) {
        Connected t;
        t.post(msg::SignedIn{std::unexpected(c.failure)});
        EXPECT_EQ(offered(t.s), c.retry) << c.failure.text << " -> " << quorvane::status::auth_text(t.s).value_or("");
    }

    // A saved sign-in that could not be restored waits for Retry, whatever the failure.
    Connected restore;
    // A token on the client with no session in the state is what a restore in progress looks like.
    // When loading the user fails, the token moves to saved_session, where Retry can find it.
    q::client::set_session_token(*restore.s.connection.client, std::string("tok-saved"));
    restore.post(msg::CurrentUserLoaded{std::unexpected(q::client::Failure{q::client::Failure::Kind::Refused, "500: boom", 500, "boom"})});
    ASSERT_TRUE(restore.s.connection.saved_session);
    EXPECT_TRUE(offered(restore.s));
}

// The form's line says how its request failed on the network by the failure's cause: a refused
// certificate, or the network line; a backend's words, whatever they name, are its own.
TEST(SignInForm, TheLineOfAFailedRequestFollowsItsCause) {
    using Network = q::client::Failure::Cause;
    const std::string untrusted =
        "The server's certificate is not trusted \u2014 check the server address and your network";
    const std::string network_error = "Network error \u2014 check your connection and try again";
    using Failure = q::client::Failure;
    using Kind = Failure::Kind;
    // Builds a failure with status 0 and no backend message, since no reply was received. That
    // leaves the cause and the transport's text as the only sources for the line.
    const auto network = [](Network cause, std::string text) { return Failure{Kind::Network, std::move(text), 0, "", cause}; };
    // The line is chosen by cause and not by searching the text: a backend that writes about a
    // certificate has its own words shown. A request that was never sent shows its technical text,
    // because that names the actual problem, such as an unsupported scheme.
    struct Case {
        const char* what;
        Failure failure;
        std::string line;
    } cases[] = {
        {"refused certificate", network(Network::UntrustedCertificate, "request failed: TLS connection failed: handshake failure"),
         untrusted},
        {"unreached", network(Network::Unreached, "request failed: connection failed: Connection refused"), network_error},
        {"answer lost", network(Network::AnswerLost, "read failed: connection lost: end of stream"), network_error},
        {"a backend naming a certificate",
         Failure{Kind::Refused, "400: certificate verify failed (SSL routines)", 400, "certificate verify failed (SSL routines)"},
         "certificate verify failed (SSL routines)"},
        {"never sent", network(Network::NotSent, "request failed: unsupported URL scheme: ftp"),
         "request failed: unsupported URL scheme: ftp"},
    };
    // The same failure is delivered through the three answers the form can receive, each to its
    // own state, and must read the same in all of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connected sign_in;
        sign_in.post(msg::SignedIn{std::unexpected(c.failure)});
        EXPECT_EQ(quorvane::status::auth_text(sign_in.s), c.line);
        Connected request;
        request.post(msg::PasswordResetRequestDone{c.failure});
        EXPECT_EQ(quorvane::status::auth_text(request.s), c.line);
        Connected reset;
        reset.post(msg::PasswordResetDone{c.failure});
        EXPECT_EQ(quorvane::status::auth_text(reset.s), c.line);
        // Only a request that failed on the network says the server is not reached.
        EXPECT_EQ(quorvane::status::server_text(reset.s) == "Cannot reach the server", c.failure.cause != Network::None);
    }
}

// A restore forgets the saved sign-in only when the backend refused the session (400, 401, 403), and
// a ban says so in its words; any other failure keeps it and offers Retry.
TEST(SignInForm, ARestoreForgetsTheSavedSignInOnlyForARefusedSession) {
    using Failure = q::client::Failure;
    // Builds a refusal the way the client reports one: the kind follows from the status, and the
    // text is the status and message joined, as in "401: Unauthorized". The ban is a flag of its
    // own, so wording and flag can be varied separately.
    const auto refusal = [](unsigned status, std::string message, bool banned = false) {
        Failure f{q::client::refusal_kind(status), std::to_string(status) + ": " + message, status, message};
        f.banned = banned;
        return f;
    };
    Failure lost{Failure::Kind::Network, "request failed: connection failed: Connection refused"};
    lost.cause = Failure::Cause::Unreached;
    const std::string ban = "This account is banned until 1 June 2030, 10:00";
    // Only a 400, 401 or 403 gives up the saved sign-in, and of these only the flagged ban leaves
    // a line. The 500 whose message mentions a ban keeps the sign-in: the words alone decide
    // nothing.
    struct Case {
        const char* what;
        Failure failure;
        bool forgotten;
        std::optional<std::string> line;  // when forgotten
    } cases[] = {
        {"401", refusal(401, "Unauthorized"), true, std::nullopt},
        {"403", refusal(403, "Forbidden"), true, std::nullopt},
        {"403 for a ban", refusal(403, ban, true), true, ban},
        {"400 invalid session", refusal(400, "Invalid session"), true, std::nullopt},
        {"404", refusal(404, "Not found"), false, {}},
        {"500", refusal(500, "Internal"), false, {}},
        {"500 naming a ban", refusal(500, "This account is banned"), false, {}},
        {"unreached", lost, false, {}},
        {"unreadable user", Failure{Failure::Kind::BadReply, "missing field id"}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Connected t;
        // Puts the token where a restore has it, on the client, so that the failure below is
        // handled as a failed restore.
        q::client::set_session_token(*t.s.connection.client, std::string("tok-saved"));
        t.post(msg::CurrentUserLoaded{std::unexpected(c.failure)});
        EXPECT_EQ(t.s.connection.saved_session.has_value(), !c.forgotten);
        // The client loses the token in both outcomes. When the sign-in is kept, saved_session is
        // what still holds it, ready for the next Retry.
        EXPECT_FALSE(q::client::session_token(*t.s.connection.client));
        const bool retry = q::auth_form::offers_retry(true, t.s.connection.saved_session.has_value(), t.s.auth.auth_error);
        EXPECT_EQ(retry, !c.forgotten);
        if (c.forgotten) {
            // For a plain refusal the expected line is nullopt, so this also checks that the user
            // is not shown an error for an expired sign-in.
            EXPECT_EQ(quorvane::status::auth_text(t.s), c.line);
        } else {
            EXPECT_EQ(quorvane::status::server_text(t.s), "Could not restore your sign-in \u2014 press Retry");
        }
    }

    // One that failed on the network says so by its cause, never in the transport's words.
    const std::string network = "Network error \u2014 check your connection and try again";
    const std::string untrusted =
        "The server's certificate is not trusted \u2014 check the server address and your network";
    // Here the token is kept in all rows and only the line differs. As on the form, the
    // transport's own text appears just for a request that was never sent.
    struct NetworkCase {
        Failure::Cause cause;
        std::string text, line;
    } network_cases[] = {
        {Failure::Cause::Unreached, "request failed: connection failed: Connection refused", network},
        {Failure::Cause::AnswerLost, "read failed: connection lost: end of stream", network},
        {Failure::Cause::UntrustedCertificate, "request failed: TLS connection failed: x", untrusted},
        {Failure::Cause::NotSent, "request failed: invalid URL: no host", "request failed: invalid URL: no host"},
    };
    for (const auto& [cause, text, line] : network_cases) {
        Connected t;
        q::client::set_session_token(*t.s.connection.client, std::string("tok-saved"));
        Failure failure{Failure::Kind::Network, text};
        failure.cause = cause;
        t.post(msg::CurrentUserLoaded{std::unexpected(failure)});
        EXPECT_TRUE(t.s.connection.saved_session);
        EXPECT_EQ(quorvane::status::auth_text(t.s), line) << static_cast<int>(cause);
    }
}

// Runs on one state from no session to a verified address, so the steps depend on their order: the
// address has to be accepted before a code can be submitted, and each answer frees the form for
// the next request.
TEST(VerificationForm, ChecksTheAddressAndTheCode) {
    Connected t;
    // Without a session the buttons do nothing.
    EXPECT_TRUE(t.post(msg::ResendVerificationEmail{}).is_none());
    // The press is ignored in silence: no error is left to greet the user once a session exists.
    EXPECT_FALSE(t.s.verify.verify_error);

    t.s.connection.session = q::api::AuthSession{};
    t.s.connection.session->token = "tok";
    // Blank input, a domain without a dot and a missing @ all fail the same check, and no request
    // may start for any of them.
    for (const char* bad : {"", "   ", "ann@example", "ann.example.org"}) {
        t.post(msg::VerifyInput1Changed{bad});
        EXPECT_TRUE(t.post(msg::ResendVerificationEmail{}).is_none()) << bad;
        EXPECT_EQ(q::status::verify_text(t.s), "Enter a valid email address");
    }
    t.post(msg::VerifyInput1Changed{" NEW@Example.ORG "});
    EXPECT_FALSE(t.s.verify.verify_error);
    const auto resend = call_of(t.post(msg::ResendVerificationEmail{}), {ConnectionTask::RequestEmailVerification});
    ASSERT_TRUE(resend);
    EXPECT_EQ(resend->args, (q::api::BackendObject{{"sessionToken", "tok"}, {"email", "new@example.org"}}));
    // A second press while the first is under way starts nothing.
    EXPECT_TRUE(t.post(msg::ResendVerificationEmail{}).is_none());
    // One busy flag covers both buttons, so a code cannot be submitted while the e-mail request is
    // under way.
    EXPECT_TRUE(t.post(msg::SubmitVerificationCode{}).is_none());
    // Back to the e-mail stage: the request stays in flight.
    t.post(msg::VerifyViewAction{});
    EXPECT_TRUE(t.s.verify.verify_busy);
    t.post(msg::VerificationEmailSent{q::client::Failure{q::client::Failure::Kind::RateLimited, "429: Too many requests",
                                                         429, "Too many requests"}});
    EXPECT_FALSE(t.s.verify.verify_busy);
    ASSERT_TRUE(t.s.verify.verify_error);
    // The whole failure is kept in the error, not just its text, so the status can still be read
    // from the state.
    EXPECT_EQ(t.s.verify.verify_error->failure.status, 429u);
    EXPECT_EQ(q::status::verify_text(t.s), "Too many requests");
    // The same message without a failure is the success, and it is what moves the view to its code
    // stage.
    t.post(msg::VerificationEmailSent{});
    EXPECT_TRUE(t.s.verify.verify_code_sent);
    EXPECT_EQ(q::testing::shown_toast(t.s), "Verification code sent");

    t.post(msg::VerifyInput2Changed{"   "});
    EXPECT_TRUE(t.post(msg::SubmitVerificationCode{}).is_none());
    EXPECT_EQ(q::status::verify_text(t.s), "Enter the code from your email");
    // Only the outer blanks are removed: " 65 43 " is sent as "65 43". This differs from the reset
    // code, which keeps digits alone.
    t.post(msg::VerifyInput2Changed{" 65 43 "});
    const auto code = call_of(t.post(msg::SubmitVerificationCode{}), {ConnectionTask::VerifyEmailCode});
    ASSERT_TRUE(code);
    EXPECT_EQ(code->args, (q::api::BackendObject{{"sessionToken", "tok"}, {"code", "65 43"}}));
    t.post(msg::EmailVerified{});
    // The session in the state is updated in place, so the verified mark shows without signing in
    // again.
    EXPECT_TRUE(t.s.connection.session->email_verified);
    // The address on record is the one the code went to, not the field's spelling of it.
    EXPECT_EQ(t.s.connection.session->email, "new@example.org");
    EXPECT_EQ(t.s.verify.verify_email, " NEW@Example.ORG ");
    EXPECT_EQ(t.s.verify.verify_code, "");
    // Asks for the newest toast because "Verification code sent" has not been dismissed and is
    // still the one shown.
    EXPECT_EQ(q::testing::last_toast(t.s), "Email verified");
}

// Toasts wait in a queue: of the two set here, the first is on show, one dismissal brings up the
// second, and another leaves none. Dismissing with nothing shown is harmless and starts no work.
TEST(SmallHandlers, ToastDismissalAndFriendsFilter) {
    q::AppState s;
    EXPECT_TRUE(q::update::reduce(s, q::WindowMsg{msg::SettingsViewAction{}}).is_none());
    EXPECT_FALSE(q::testing::shown_toast(s));
    s.set_toast(q::ToastCause::SignedIn);
    s.set_toast(q::ToastCause::CopiedToClipboard);
    q::update::reduce(s, q::WindowMsg{msg::SettingsViewAction{}});
    EXPECT_EQ(q::testing::shown_toast(s), "Copied to clipboard");
    q::update::reduce(s, q::WindowMsg{msg::SettingsViewAction{}});
    EXPECT_FALSE(q::testing::shown_toast(s));
    // The filter is stored exactly as typed, blanks included, so the text in the field does not
    // change under the user's cursor.
    q::update::reduce(s, q::FriendsMsg{msg::MainViewInput5Changed{"  Al "}});
    EXPECT_EQ(s.friends.friends_filter, "  Al ");
}
