// The staff console against the loopback backend: counters, the report queue and its filter,
// the user detail, and role, ban and mute with their optimistic change and rollback.
#include "crypto/stores/local_settings.hpp"
#include "routes_conv.hpp"
#include "toasts.hpp"
#include "routes_misc.hpp"
#include "state/panel_lines.hpp"
#include "state/update/reduce.hpp"
#include "tasks/admin_tasks.hpp"

#include "loop_harness.hpp"
#include "fixtures/loop/toasts.hpp"

#include <functional>

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

// Calls the reducer directly and hands back its effect without running it. No request goes out in
// the tests that use this, so they play the backend themselves: they post the answer message they
// want, in the order they want.
q::Effect post(q::AppState& s, q::AdminMsg m) { return q::update::reduce(s, std::move(m)); }

// The console's line as the window reads it.
// The console's line as the window shows it.
std::optional<std::string> notice(const q::AppState& s) {
    // Turns the stored cause into the final wording, so the tests compare what a user reads.
    // Without a notice the result is an empty optional, which equals no string, so a comparison
    // with a text then fails cleanly.
    return s.admin.admin_notice ? std::optional(q::status::admin_notice_text(*s.admin.admin_notice)) : std::nullopt;
}

//! A refusal of the backend in its own words.
q::client::Failure refused(std::string message) {
    // The same message is stored twice: refused("boom") holds "403: boom" as the full text and
    // "boom" alone as the backend's own words. The expected notices end in the bare form, as in
    // "Could not read admin stats: boom".
    return q::client::Failure{q::client::Failure::Kind::Refused, "403: " + message, 403, message};
}
// A reply that could not be parsed, with no status and no words of the backend. Notices made from
// it name just the failed action, as in "Could not read user detail".
const q::client::Failure unreadable{q::client::Failure::Kind::BadReply, "bad json: [1"};

// The least a reducer test needs for actions to start: a client and a session with a token. The
// client gets an empty executor and is not used for a request, because the effects are inspected
// and not run.
q::AppState signed_in_state() {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    s.connection.session->token = "tok";
    return s;
}

// Fields not set here keep their defaults. The tests build on that: a fresh row is not muted and
// has 0 as the end of its ban.
q::api::AdminUser user(std::string id, std::string role = "user", bool banned = false) {
    q::api::AdminUser u;
    u.user_id = std::move(id);
    u.role = std::move(role);
    u.banned = banned;
    return u;
}

// The follow-up message an effect emits, if it is one.
template <class M>
const M* emitted(const q::Effect& e) {
    // Unwraps one layer per line, from the effect to its job, the emitted message, the admin area
    // and at last M. A layer of another kind gives null, which is passed on to the end. The result
    // points into the effect, so the effect must be kept in a variable for as long as the pointer
    // is used.
    const auto* job = e.job();
    const auto* emit = job ? std::get_if<q::job::Emit>(job) : nullptr;
    const auto* area = emit ? std::get_if<q::AdminMsg>(&*emit->msg) : nullptr;
    return area ? std::get_if<M>(area) : nullptr;
}

// The same unwrapping for a job that would change a ban or mute. Here too the pointer lives just
// as long as the effect it was taken from.
const q::job::SetUserRestriction* restriction(const q::Effect& e) {
    const auto* job = e.job();
    const auto* admin = job ? std::get_if<q::AdminJob>(job) : nullptr;
    return admin ? std::get_if<q::job::SetUserRestriction>(admin) : nullptr;
}

// A staff account (admin), a moderator and a normal user, signed in as the staff account.
LoopHarness::Options staff_world(std::string token = "tok-staff") {
    LoopHarness::Options o;
    // The numbers in the tests come from this world: three accounts, two of them staff (the staff
    // account and Bob as moderator), and three reports of which two are pending. A user or report
    // added here changes the expected counts below.
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_misc_routes(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-staff", "staff", "tok-staff", {{"email_verified", true}});
            d.world.make_staff("u-staff");
            d.world.add_user("u-ann", "ann", "tok-ann", {{"email_verified", true}});
            d.world.add_user("u-bob", "bob", "tok-bob", {{"email_verified", true}, {"role", "moderator"}});
            for (const auto& [id, status] : {std::pair{"r1", "pending"}, {"r2", "pending"}, {"r3", "dismissed"}})
                d.world.reports.push_back({{"id", id}, {"message_id", std::string("m-") + id}, {"reason", "spam"},
                                           {"status", status}, {"created_at", 1}});
        });
    };
    // Writes the token to the session file before the client starts, and this decides who is
    // signed in: "tok-staff" or "tok-ann" must match a token given to add_user above. The token is
    // captured by value because the options outlive this function.
    o.prepare = [token](const auto& dir) { q::crypto::save_session_file(dir, token); };
    return o;
}

// Tells that the user list has arrived, by the three accounts of staff_world. The tests wait for
// it before they act on a listed user, since an optimistic change needs a row to patch.
bool listed(const q::AppState& s) { return s.admin.admin_users.size() == 3; }

}  // namespace

TEST(StaffConsole, CountersReportsAndUserDetail) {
    LoopHarness h(staff_world());
    ASSERT_TRUE(h.wait_for(listed));  // the staff-only user list runs for a staff account
    h.post(q::AdminMsg{msg::LoadAdminStats{}});
    h.post(q::AdminMsg{msg::LoadReports{}});
    // Two reports and not three: the queue of a fresh state leaves out r3, which is dismissed. The
    // two staff are u-staff and the moderator Bob.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.admin.admin_stats && s.admin.admin_stats->total_users == 3 && s.admin.admin_stats->staff == 2 &&
               s.admin.admin_reports.size() == 2;
    }));

    // A filter reloads the queue; the empty filter sends no status and lists every report.
    h.post(q::AdminMsg{msg::FilterReports{"dismissed"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.admin.admin_reports.size() == 1 && s.admin.admin_reports[0].report_id == "r3";
    }));
    // Forgets the earlier requests, which did carry a status, so that the loop below sees just
    // those sent from here on.
    h.backend().clear_requests();
    h.post(q::AdminMsg{msg::FilterReports{""}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.admin.admin_reports.size() == 3; }));
    for (const auto& r : h.backend().requests()) {
        // Other requests may be in the log too, so the queue's are picked by their prefix. The
        // exact comparison that follows then fails on any query string.
        if (r.target.starts_with("/admin/reports")) {
            EXPECT_EQ(r.target, "/admin/reports");
        }
    }

    // Resolving reloads the queue with the backend's new status.
    h.post(q::AdminMsg{msg::ResolveReport{"r1", "delete_message"}});
    // The size stays at 3 because the empty filter is still active. Under a filter for pending
    // reports the resolved one would have left the list and its new status could not be seen.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.admin.admin_reports.size() == 3 && s.admin.admin_reports[0].status == "actioned";
    }));
    h.post(q::AdminMsg{msg::ResolveReport{"r-none", "dismiss"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& e = s.admin.admin_reports_error;
        // A refused resolve is kept in the queue's own error and not in the console's notice. The
        // resolving flag sets it apart from a failed load, and the text checked next depends on
        // it.
        return e && e->resolving && e->failure.kind == q::client::Failure::Kind::Refused &&
               e->failure.message == "Report not found";
    }));
    EXPECT_EQ(h.read([](const q::AppState& s) { return q::status::reports_text(*s.admin.admin_reports_error); }),
              "Could not resolve the report: Report not found");

    // The detail opens, and a second click on the same user closes it without a request.
    h.post(q::AdminMsg{msg::OpenAdminUser{"u-ann"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.admin.admin_user_detail && s.admin.admin_user_detail->username == "ann";
    }));
    // Done after the detail has arrived, so its own request is out of the log and a request found
    // later can come just from the second click.
    h.backend().clear_requests();
    h.post(q::AdminMsg{msg::OpenAdminUser{"u-ann"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !s.admin.admin_user_detail; }));
    for (const auto& r : h.backend().requests()) EXPECT_NE(r.target, "/admin/users/u-ann");

    h.post(q::AdminMsg{msg::AdminSetRole{"u-ann", "moderator"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Role updated"; }));
    std::string role;
    // The toast shows that the client took the answer for a success. Reading the backend's record
    // proves that the role was really changed there.
    h.backend().with_data([&](fx::BackendData& d) { role = d.world.users["u-ann"]["role"]; });
    EXPECT_EQ(role, "moderator");
}

TEST(StaffConsole, ANormalAccountIsRefusedByTheBackend) {
    LoopHarness h(staff_world("tok-ann"));
    // Waits for the session and not for listed, because Ann is a normal account and the user list
    // is loaded for staff.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));
    h.post(q::AdminMsg{msg::LoadAdminStats{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.admin.admin_notice.has_value(); }));
    // The counters never show an error reply's own text.
    EXPECT_EQ(h.read([](const q::AppState& s) { return notice(s); }), "Could not read admin stats");
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.admin.admin_stats.has_value(); }));
    h.post(q::AdminMsg{msg::AdminSetBanned{"u-bob", std::nullopt, true}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return notice(s) == "Could not change the ban: Staff only"; }));
    // Starts at the wrong value, so the check passes only if the lambda has really written to it.
    // A record without the key counts as not banned.
    bool banned = true;
    h.backend().with_data([&](fx::BackendData& d) { banned = d.world.users["u-bob"].value("banned", false); });
    EXPECT_FALSE(banned);
}

TEST(StaffConsole, StatsFailureCountsFromTheUserList) {
    auto s = signed_in_state();
    // Gives the fallback something to count besides the users. With the four users listed below,
    // the expected counters hold four users, one ban, two staff (the moderator and the owner) and
    // two servers, with zero for what the lists do not tell.
    s.servers.servers.resize(2);
    // Nobody listed: the failure text alone, and no counters.
    post(s, msg::AdminStatsLoaded{std::unexpected(refused("boom"))});
    EXPECT_EQ(notice(s), "Could not read admin stats: boom");
    EXPECT_FALSE(s.admin.admin_stats);

    s.admin.admin_users = {user("a", "user", true), user("b", "moderator"), user("c", "owner"), user("d", "Admin")};
    post(s, msg::AdminStatsLoaded{std::unexpected(unreadable)});
    q::api::AdminStats local{4, 0, 1, 2, 0, 2};  // "Admin" in capitals is not a staff role
    EXPECT_EQ(s.admin.admin_stats, local);
    EXPECT_EQ(notice(s), "Stats API: Could not read admin stats \u2014 showing counts from user list");

    // A success removes a stats notice, and keeps any other.
    q::api::AdminStats fresh{9, 1, 1, 1, 1, 1};
    post(s, msg::AdminStatsLoaded{fresh});
    EXPECT_EQ(s.admin.admin_stats, fresh);
    EXPECT_FALSE(s.admin.admin_notice);

    // Whatever the failure said, its notice goes when real counters arrive: the fallback's and
    // the bare one alike.
    for (bool listed : {true, false}) {
        // Clearing the list selects the form of the failure. With a user listed the notice starts
        // with "Stats API:" and counters are made from the list; with nobody listed the bare
        // failure text appears.
        s.admin.admin_users.clear();
        if (listed) s.admin.admin_users = {user("a", "user")};
        post(s, msg::AdminStatsLoaded{std::unexpected(refused("Staff only"))});
        ASSERT_TRUE(s.admin.admin_notice);
        EXPECT_EQ(notice(s)->starts_with("Stats API: Staff only"), listed);
        post(s, msg::AdminStatsLoaded{fresh});
        EXPECT_FALSE(s.admin.admin_notice) << listed;
        EXPECT_EQ(s.admin.admin_stats, fresh);
    }
}

// A notice another action wrote after a failed counters load stays when the counters come, even
// when its words are a stats failure's or hold "Could not read".
TEST(StaffConsole, ACountersLoadTakesAwayOnlyItsOwnNotice) {
    // Each case writes two notices in a row, a failed counters load and then the notice of another
    // action. The successful load that follows must leave the second one standing.
    struct Case {
        const char* name;
        q::client::Failure stats_failure;
        std::function<void(q::AppState&)> then;
        std::string stays;
    };
    const Case cases[] = {
        {"a ban refused with the same words", refused("Staff only"),
         [](q::AppState& s) { post(s, msg::AdminBanFailed{refused("Staff only"), {}, {"u-b", true, 0}}); },
         "Could not change the ban: Staff only"},
        {"a detail that could not be read", refused("Staff only"),
         [](q::AppState& s) {
             // The user is opened first because a loaded detail is matched against the one that
             // was asked for.
             post(s, msg::OpenAdminUser{"u-b"});
             post(s, msg::AdminUserLoaded{std::unexpected(unreadable), "u-b"});
         },
         "Could not read user detail"},
        {"a mute refused after the bare failure", unreadable,
         [](q::AppState& s) { post(s, msg::AdminSetMuted{"u-b", std::nullopt, true}); },
         "Mute must be temporary (pick 1h / 24h / 7d)"},
        {"a role change refused about the stats", refused("Staff only"),
         [](q::AppState& s) { post(s, msg::AdminRoleSet{refused("Only owners see admin stats"), "u-b", "admin"}); },
         "Could not change the role: Only owners see admin stats"},
    };
    for (const auto& c : cases) {
        auto s = signed_in_state();
        post(s, msg::AdminStatsLoaded{std::unexpected(c.stats_failure)});
        // The nobody-listed form, built with the Stats origin. It makes sure the case starts from
        // a notice that a successful load would take away.
        ASSERT_EQ(notice(s), q::status::admin_notice_text(
                                 {{}, q::AdminNotice::From::Stats, q::AdminCause::StatsFailed, c.stats_failure}))
            << c.name;
        c.then(s);
        ASSERT_EQ(notice(s), c.stays) << c.name;
        // In the first case both refusals say "Staff only", so the reducer cannot go by the words:
        // it has to know which action the present notice came from.
        post(s, msg::AdminStatsLoaded{q::api::AdminStats{9, 1, 1, 1, 1, 1}});
        EXPECT_EQ(notice(s), c.stays) << c.name;
    }
}

TEST(StaffConsole, CustomDaysBecomeSaturatingHours) {
    struct Case {
        const char* days;
        std::optional<std::uint32_t> hours;  // none: refused
    };
    // Leading blanks are skipped and the digits are read up to the first other character, so " 14
    // days" gives 14 * 24 = 336 and "3.5" gives 3 * 24 = 72. 178956970 days are 4294967280 hours,
    // the last count that fits into 32 bits; 200000000 days would be 4800000000 hours and are
    // capped at 4294967295. 5000000000 is too large for 32 bits as a number of days already and is
    // refused, as are a sign, zero and a text without leading digits.
    const Case cases[] = {
        {" 14 days", 336},   {"3.5", 72},  {"1", 24}, {"200000000", 4294967295u}, {"178956970", 4294967280u},
        {"5000000000", {}},  {"+3", {}},   {"-3", {}}, {"days", {}},                {"0", {}},
        {"", {}},
    };
    for (bool ban : {true, false}) {
        for (const auto& c : cases) {
            auto s = signed_in_state();
            // The text has to be in the state first, because the message that follows carries just
            // the user and the days are read from the input field.
            post(s, msg::AdminInput3Changed{c.days});
            const auto e = ban ? post(s, msg::BanForCustomDays{"u1"}) : post(s, msg::MuteForCustomDays{"u1"});
            EXPECT_EQ(s.admin.admin_custom_days, c.days);
            if (!c.hours) {
                EXPECT_TRUE(e.is_none()) << c.days;
                EXPECT_EQ(notice(s), "Enter custom days as a positive number (e.g. 3, 14, 90)") << c.days;
                // A refused input emits nothing, so there is no message to look into.
                continue;
            }
            if (ban) {
                // Custom days do not start the job themselves: they emit the ordinary ban or mute
                // message with the hours worked out, so that message's own rules still apply.
                const auto* m = emitted<msg::AdminSetBanned>(e);
                ASSERT_TRUE(m) << c.days;
                EXPECT_EQ(m->hours, c.hours) << c.days;
                EXPECT_TRUE(m->banned);
            } else {
                const auto* m = emitted<msg::AdminSetMuted>(e);
                ASSERT_TRUE(m) << c.days;
                EXPECT_EQ(m->hours, c.hours) << c.days;
                EXPECT_TRUE(m->muted);
            }
        }
    }
}

TEST(StaffConsole, BanAndMuteArguments) {
    using Kind = q::job::SetUserRestriction::Kind;
    using A = q::tasks::Args;
    using V = q::api::BackendValue;
    struct Case {
        const char* what;
        Kind kind;
        std::optional<std::uint32_t> hours;
        bool on;
        const char* reason;
        A args;  // beside sessionToken and userId
    };
    // A ban with hours sends the duration and permanent = false; without hours, or with 0, it
    // sends permanent = true and no duration. Lifting a ban or mute sends the flag alone, even if
    // hours and a reason are set. A mute has no permanent key. An empty reason is left out, but
    // one made of blanks is sent as it is.
    const Case cases[] = {
        {"timed ban", Kind::Ban, 72, true, "", {{"banned", V(true)}, {"durationHours", V(72.0)}, {"permanent", V(false)}}},
        {"permanent ban", Kind::Ban, std::nullopt, true, "spam", {{"banned", V(true)}, {"permanent", V(true)}, {"reason", V("spam")}}},
        {"zero-hour ban", Kind::Ban, 0, true, "", {{"banned", V(true)}, {"permanent", V(true)}}},
        {"blank reason", Kind::Ban, 1, true, "  ", {{"banned", V(true)}, {"durationHours", V(1.0)}, {"permanent", V(false)}, {"reason", V("  ")}}},
        {"unban", Kind::Ban, 24, false, "spam", {{"banned", V(false)}}},
        {"mute", Kind::Mute, 24, true, "loud", {{"muted", V(true)}, {"durationHours", V(24.0)}, {"reason", V("loud")}}},
        {"unmute", Kind::Mute, 24, false, "loud", {{"muted", V(false)}}},
    };
    for (const auto& c : cases) {
        q::job::SetUserRestriction j;
        j.kind = c.kind;
        j.token = "tok";
        j.user_id = "u1";
        j.hours = c.hours;
        j.on = c.on;
        j.reason = c.reason;
        // The two keys common to all calls are added here to keep the table short. The whole maps
        // are compared, so a key too many fails just like a missing one.
        A expected = c.args;
        expected.emplace("sessionToken", V("tok"));
        expected.emplace("userId", V("u1"));
        EXPECT_EQ(q::tasks::restriction_args(j), expected) << c.what;
    }
}

TEST(StaffConsole, ChangesPatchTheListAndAFailureRollsBackOnlyItsTarget) {
    auto s = signed_in_state();
    s.admin.admin_users = {user("a"), user("b")};
    // A mute needs a length; nothing changes.
    EXPECT_TRUE(post(s, msg::AdminSetMuted{"a", std::nullopt, true}).is_none());
    EXPECT_EQ(notice(s), "Mute must be temporary (pick 1h / 24h / 7d)");
    EXPECT_FALSE(s.admin.admin_users[0].muted);

    // The reason is taken from the input field when the ban is posted, so it has to be typed
    // before. The job carries its own copy, which is checked below.
    post(s, msg::AdminInput2Changed{"spam"});
    // The rows change as soon as the message is reduced, before any answer. Both effects are kept
    // in variables because their jobs hold what a rollback needs.
    const auto first = post(s, msg::AdminSetBanned{"a", 24, true});
    const auto second = post(s, msg::AdminSetBanned{"b", std::nullopt, true});
    ASSERT_TRUE(restriction(first) && restriction(second));
    EXPECT_TRUE(s.admin.admin_users[0].banned);
    EXPECT_GT(s.admin.admin_users[0].ban_expires_at, 0);
    EXPECT_TRUE(s.admin.admin_users[1].banned);
    EXPECT_EQ(s.admin.admin_users[1].ban_expires_at, 0);  // for good
    EXPECT_EQ(restriction(first)->reason, "spam");
    // The snapshot holds the target's row alone and not the whole list. Putting back a whole list
    // would also undo the ban of "b", which was applied in between.
    ASSERT_EQ(restriction(first)->snapshot.size(), 1u);

    // The first fails after the second was applied: only "a" goes back.
    const auto* j = restriction(first);
    // The failure brings back both the old flags and the ones that were applied. The row of "a"
    // still shows the applied ones, so the old ones are restored.
    post(s, msg::AdminBanFailed{refused("nope"), j->snapshot, j->applied});
    EXPECT_FALSE(s.admin.admin_users[0].banned);
    EXPECT_EQ(s.admin.admin_users[0].ban_expires_at, 0);
    EXPECT_TRUE(s.admin.admin_users[1].banned);
    EXPECT_EQ(notice(s), "Could not change the ban: nope");

    // A fresher delivery of the target's row is the backend's word: the late failure keeps it.
    const auto* k = restriction(second);
    // Banned just like the optimistic row, but ending at 123 where the applied change had 0. The
    // end time alone shows that the row is no longer the one the client wrote.
    auto delivered = user("b", "user", true);
    delivered.ban_expires_at = 123;
    q::update::reduce(s, q::ResultMsg{msg::AdminUsersLoaded{{user("a"), delivered}}});
    post(s, msg::AdminBanFailed{refused("late"), k->snapshot, k->applied});
    EXPECT_EQ(s.admin.admin_users[1], delivered);

    // A success clears the notice and, after a ban only, the reason.
    post(s, msg::AdminBanDone{});
    EXPECT_FALSE(s.admin.admin_notice);
    EXPECT_EQ(s.admin.admin_reason, "");
    EXPECT_EQ(q::testing::shown_toast(s), "Ban updated");
    post(s, msg::AdminInput2Changed{"again"});
    post(s, msg::AdminMuteDone{});
    EXPECT_EQ(s.admin.admin_reason, "again");
    EXPECT_EQ(q::testing::last_toast(s), "Mute updated");
}

TEST(StaffConsole, AFailedBanOnTheBackendRollsBack) {
    LoopHarness h(staff_world());
    ASSERT_TRUE(h.wait_for(listed));
    // Scripts a refusal for Bob's ban alone. Ann's goes through the normal route, so one of two
    // running bans fails and the other succeeds.
    h.backend().answer("POST", "/admin/users/u-bob/ban", fx::Reply::json({{"error", "Cannot ban staff"}}, 403));
    h.post(q::AdminMsg{msg::AdminSetBanned{"u-ann", 48, true}});
    h.post(q::AdminMsg{msg::AdminSetBanned{"u-bob", std::nullopt, true}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& u = s.admin.admin_users;
        const auto bob = std::ranges::find(u, std::string("u-bob"), &q::api::AdminUser::user_id);
        // Asks for the notice and the rolled back row together. The row has to be found first, as
        // a missing Bob must not count as not banned.
        return notice(s) == "Could not change the ban: Cannot ban staff" && bob != u.end() && !bob->banned;
    }));
    // The two bans run side by side: Ann's may answer after Bob's refusal.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Ban updated"; }));
    bool ann_banned = false;
    h.backend().with_data([&](fx::BackendData& d) { ann_banned = d.world.users["u-ann"].value("banned", false); });
    EXPECT_TRUE(ann_banned);
    h.post(q::AdminMsg{msg::AdminRevokeSessions{"u-ann"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Sessions revoked"; }));
    // Starts at 1, so that the 0 expected below can come only from the count itself.
    std::size_t ann_sessions = 1;
    h.backend().with_data([&](fx::BackendData& d) {
        ann_sessions = std::ranges::count(d.world.sessions, std::string("u-ann"), &fx::World::Session::user_id);
    });
    EXPECT_EQ(ann_sessions, 0u);
}

TEST(StaffConsole, NothingStartsSignedOut) {
    q::AppState s;
    // A row for the ban to hit, so that an optimistic change made without a session would be seen.
    s.admin.admin_users = {user("a")};
    for (q::AdminMsg m : {q::AdminMsg{msg::LoadReports{}}, q::AdminMsg{msg::ResolveReport{"r", "dismiss"}},
                          q::AdminMsg{msg::LoadAdminStats{}}, q::AdminMsg{msg::OpenAdminUser{"a"}},
                          q::AdminMsg{msg::AdminSetRole{"a", "admin"}}, q::AdminMsg{msg::AdminSetBanned{"a", 1, true}},
                          q::AdminMsg{msg::AdminSetMuted{"a", std::nullopt, true}},
                          q::AdminMsg{msg::AdminRevokeSessions{"a"}}})
        EXPECT_TRUE(post(s, std::move(m)).is_none());
    EXPECT_FALSE(s.admin.admin_users[0].banned);
    // Among the messages is a mute without a length, which writes a notice when signed in. No
    // notice here means that the session is checked before the arguments.
    EXPECT_FALSE(s.admin.admin_notice);
    // The open detail still closes on its own user.
    s.admin.admin_user_detail = q::api::AdminUserInfo{};
    s.admin.admin_user_detail->user_id = "a";
    post(s, msg::OpenAdminUser{"a"});
    EXPECT_FALSE(s.admin.admin_user_detail);
}

// A second click while the first action on the same target runs is dropped, so its refusal can
// never overwrite the first one's success; once the first has answered, the action starts again.
TEST(StaffConsole, ARepeatWaitsUntilTheFirstHasAnswered) {
    struct Case {
        const char* name;
        q::AdminMsg start;
        q::AdminMsg answer;
    };
    const Case cases[] = {
        {"ban", msg::AdminSetBanned{"u1", 24, true}, msg::AdminBanDone{std::nullopt, "u1"}},
        {"refused ban", msg::AdminSetBanned{"u1", std::nullopt, false},
         msg::AdminBanFailed{refused("Staff only"), {}, q::AdminFlagSnapshot{"u1", false, 0}}},
        {"mute", msg::AdminSetMuted{"u1", 1, true}, msg::AdminMuteDone{std::nullopt, "u1"}},
        {"refused mute", msg::AdminSetMuted{"u1", std::nullopt, false},
         msg::AdminMuteFailed{refused("Staff only"), {}, q::AdminFlagSnapshot{"u1", false, 0}}},
        {"role", msg::AdminSetRole{"u1", "admin"}, msg::AdminRoleSet{std::nullopt, "u1", "admin"}},
        {"report", msg::ResolveReport{"r1", "dismiss"}, msg::ResolveReportDone{refused("Report not found"), "r1"}},
    };
    // An action counts as started if its effect has a job, except one that merely emits a reload
    // of the report queue.
    const auto starts = [](const q::Effect& e) { return e.job() != nullptr && !emitted<msg::LoadReports>(e); };
    for (const auto& c : cases) {
        q::AppState s = signed_in_state();
        s.admin.admin_users = {user("u1"), user("u2")};
        EXPECT_TRUE(starts(post(s, c.start))) << c.name;
        EXPECT_FALSE(starts(post(s, c.start))) << c.name << ": the repeat is dropped";
        // Another user's or report's action is no repeat.
        q::AdminMsg other = c.start;
        // Moves the message to another target, whichever id it has. The requires checks let the
        // one lambda compile for all kinds of admin message, including those without such an id.
        std::visit([](auto& m) {
            if constexpr (requires { m.user_id; }) m.user_id = "u2";
            if constexpr (requires { m.report_id; }) m.report_id = "r2";
        }, other);
        EXPECT_TRUE(starts(post(s, other))) << c.name << ": another target";
        // A refusal has to release the target just like a success, otherwise one failed action
        // would block that user or report for good.
        post(s, c.answer);
        EXPECT_TRUE(starts(post(s, c.start))) << c.name << ": after the answer";
    }
}

// The drawer shows what the backend holds after a role, ban or mute of its user succeeded; a
// change to another user leaves it alone.
TEST(StaffConsole, TheDetailReloadsAfterAChangeToItsUser) {
    LoopHarness h(staff_world());
    ASSERT_TRUE(h.wait_for(listed));
    h.post(q::AdminMsg{msg::OpenAdminUser{"u-ann"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.admin.admin_user_detail && s.admin.admin_user_detail->user_id == "u-ann";
    }));
    // The conditions look at the open detail and not at the list row. A ban without hours has to
    // come back with 0 as its end, the mute after it with a real end time.
    h.post(q::AdminMsg{msg::AdminSetBanned{"u-ann", std::nullopt, true}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& d = s.admin.admin_user_detail;
        return d && d->banned && d->ban_expires_at == 0;
    }));
    h.post(q::AdminMsg{msg::AdminSetMuted{"u-ann", 24, true}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& d = s.admin.admin_user_detail;
        return d && d->muted && d->mute_expires_at > 0;
    }));
    h.post(q::AdminMsg{msg::AdminSetRole{"u-ann", "moderator"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        const auto& d = s.admin.admin_user_detail;
        return d && d->role == "moderator";
    }));
    // Bob's ban is his: ann's drawer is not fetched again for it.
    h.backend().clear_requests();
    h.post(q::AdminMsg{msg::AdminSetBanned{"u-bob", 24, true}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Ban updated" && s.admin.admin_running.empty(); }));
    for (const auto& r : h.backend().requests()) EXPECT_NE(r.target, "/admin/users/u-ann");
}

TEST(StaffConsole, AFailedDetailLoadShowsItsError) {
    LoopHarness h(staff_world());
    ASSERT_TRUE(h.wait_for(listed));
    // No account of staff_world has this id, so the backend refuses and its words end up in the
    // notice.
    h.post(q::AdminMsg{msg::OpenAdminUser{"u-ghost"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return notice(s) == "Could not read user detail: User not found"; }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.admin.admin_user_detail.has_value(); }));
}

// A detail that arrives after its drawer was closed, or after another user was opened, is
// dropped: a late answer never opens the drawer again.
TEST(StaffConsole, ALateDetailDoesNotReopenTheDrawer) {
    q::api::AdminUserInfo ann;
    ann.user_id = "u-ann";
    ann.username = "ann";
    // A copy of Ann's that differs in the id alone, so the test depends on user_id and not on the
    // name.
    q::api::AdminUserInfo bob = ann;
    bob.user_id = "u-bob";

    q::AppState s = signed_in_state();
    post(s, msg::OpenAdminUser{"u-ann"});
    post(s, msg::CloseUserDetail{});
    // The second field names the user the load was for. A failed load has no detail to take the id
    // from, so the answer has to carry it separately.
    post(s, msg::AdminUserLoaded{ann, "u-ann"});
    EXPECT_FALSE(s.admin.admin_user_detail);

    post(s, msg::OpenAdminUser{"u-ann"});
    post(s, msg::OpenAdminUser{"u-bob"});
    // Bob's answer comes first and opens the drawer; Ann's older one comes after it and must not
    // replace him.
    post(s, msg::AdminUserLoaded{bob, "u-bob"});
    post(s, msg::AdminUserLoaded{ann, "u-ann"});
    ASSERT_TRUE(s.admin.admin_user_detail);
    EXPECT_EQ(s.admin.admin_user_detail->user_id, "u-bob");
    // A failed reload of the shown user closes the drawer and says why.
    post(s, msg::AdminUserLoaded{std::unexpected(refused("gone")), "u-bob"});
    EXPECT_FALSE(s.admin.admin_user_detail);
    EXPECT_EQ(notice(s), "Could not read user detail: gone");
}
