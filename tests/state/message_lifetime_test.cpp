// Disappearing messages through the real loop: in a conversation with a lifetime, the user's own
// expired messages are deleted on the backend, each once however many ticks pass, and the
// others' expired messages are hidden (the backend refuses to delete them for this user).
#include <gtest/gtest.h>

#include <chrono>
#include <limits>

#include "loop_harness.hpp"
#include "net/client/client.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_social.hpp"
#include "crypto/stores/local_settings.hpp"
#include "state/update/reduce.hpp"
#include "store_jobs.hpp"
#include "util/private_home.hpp"
#include "util/raw_file.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

// Wall clock time since the epoch, because it is set against the created_at of stored messages. A
// steady clock has no such common starting point.
std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Builds a backend record of the conversation c-life. Its body is stored unencrypted, so no key
// has to be set up, and sent_at becomes created_at, from which the age follows.
fx::World::StoredMessage stored(const std::string& id, const std::string& author, std::int64_t sent_at) {
    fx::World::StoredMessage m;
    m.record = {{"id", id},           {"conversation_id", "c-life"}, {"author_id", author},
                {"author", {{"id", author}, {"display_name", author}}},  {"body", "hello " + id},
                {"kind", "text"},     {"encrypted", false},          {"created_at", sent_at},
                {"deleted", false},   {"pinned", false}};
    return m;
}

// Matches by substring, so no message id used with it may be the beginning of another, or the
// deletions of both would be counted together.
std::size_t deletes_of(LoopHarness& h, const std::string& id) {
    std::size_t n = 0;
    for (const auto& r : h.backend().requests())
        if (r.method == "DELETE" && r.target.find("/messages/" + id) != std::string::npos) ++n;
    return n;
}

// Looks at the list of the open conversation in the app state. A hidden message counts as not
// shown even though the backend still has it.
bool shown(const q::AppState& s, const std::string& id) {
    return std::ranges::any_of(s.conversations.messages, [&](const auto& m) { return m.id == id; });
}

}  // namespace

TEST(MessageLifetime, OwnExpiredMessagesAreDeletedOnceAndOthersHidden) {
    const std::int64_t now = now_ms();
    const std::int64_t hour = 3'600'000;
    LoopHarness::Options o;
    o.prepare = [](const std::filesystem::path& dir) {
        // The lifetime of 3600 seconds comes from a settings file in the data directory, not from
        // a message posted to the loop.
        write_raw(dir / "settings.json", R"({"chat_ttl_seconds": {"c-life": 3600}})");
    };
    o.serve = [&](fx::LoopbackBackend& b) {
        fx::add_misc_routes(b);
        fx::add_social_routes(b);
        fx::add_conv_routes(b);
        b.with_data([&](fx::BackendData& d) {
            for (const char* name : {"ann", "ben"}) {
                const std::string id = std::string("u-") + name;
                d.world.add_user(id, name, "", {{"email", std::string(name) + "@example.org"}, {"email_verified", true}});
                d.world.passwords[id] = std::string("pw-") + name;
            }
            d.world.conversations.push_back({"c-life", "group", "Crew", {"u-ann", "u-ben"}, double(now), {}, 0});
            auto& list = d.world.messages["c-life"];
            // The old messages are 3,660,000 ms old against a lifetime of 3,600,000 ms, so they
            // are a minute past it from the start. The new ones have a full hour left, so a slow
            // run can't make them expire.
            list.push_back(stored("m-own-old", "u-ann", now - hour - 60'000));
            list.push_back(stored("m-other-old", "u-ben", now - hour - 60'000));
            list.push_back(stored("m-own-new", "u-ann", now));
            list.push_back(stored("m-other-new", "u-ben", now));
        });
    };
    LoopHarness h(o);
    // The sign-in messages are posted only once the state holds a client.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"ann"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-ann"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.conversations.conversations.size() == 1; }));
    h.post(q::ConversationsMsg{msg::OpenConversation{"c-life"}});
    // The others' expired message never shows, from the first delivery on.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return shown(s, "m-own-new") && shown(s, "m-other-new"); }));
    // Checked only after both new messages are shown. On a list that had not loaded yet, the
    // absence would prove nothing.
    EXPECT_FALSE(h.read([](const q::AppState& s) { return shown(s, "m-other-old"); }));

    for (int i = 0; i < 3; ++i) h.post(q::WindowMsg{msg::Tick{}});
    // The wait looks at the backend's record and ignores the app state, so it ends only when the
    // deletion has really reached the backend.
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) {
        bool deleted = false;
        h.backend().with_data([&](fx::BackendData& d) {
            for (const auto& m : d.world.messages["c-life"])
                if (m.record["id"] == "m-own-old") deleted = m.record["deleted"] == true;
        });
        return deleted;
    }));
    // More ticks, while the list may still show it as it was: no second request.
    for (int i = 0; i < 3; ++i) h.post(q::WindowMsg{msg::Tick{}});
    h.read([](const q::AppState&) { return 0; });  // the ticks above have run
    // Exactly one request, although ticks were posted both before and after the deletion. Ben's
    // expired message must cause none, as it is only hidden on this side.
    EXPECT_EQ(deletes_of(h, "m-own-old"), 1u);
    EXPECT_EQ(deletes_of(h, "m-other-old"), 0u);
    EXPECT_EQ(deletes_of(h, "m-own-new"), 0u);
    EXPECT_TRUE(h.read([](const q::AppState& s) { return shown(s, "m-other-new") && !shown(s, "m-other-old"); }));
}

TEST(MessageLifetime, OnlyMessagesOlderThanTheLifetimeExpire) {
    // Both extremes provoke overflow. The tick's time minus the smallest value does not fit in 64
    // bits, nor does the largest number of seconds times 1000. The first must still count as
    // expired, the second as never expiring.
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* what;
        std::optional<std::int64_t> ttl;
        std::int64_t sent_at;  // milliseconds from the tick, or the earliest time there is
        bool deleted;
        bool expires;
    } cases[] = {
        {"an hour and a second old", 3600, -3'601'000, false, true},
        {"a second short of an hour", 3600, -3'599'000, false, false},
        {"already deleted", 3600, -3'601'000, true, false},
        {"no lifetime", std::nullopt, -3'601'000, false, false},
        {"a lifetime of zero", 0, -3'601'000, false, false},
        {"a lifetime too long to count in milliseconds", max, min, false, false},
        {"sent at the earliest time there is", 3600, min, false, true},
        {"sent in the future", 3600, 3'601'000, false, false},
    };
    PrivateHome home;
    for (const auto& c : cases) {
        q::AppState s;
        // A fixed time makes the ages exact: the first case is 3,601,000 ms old against 3,600,000
        // and expires, the second is 3,599,000 ms old and does not.
        s.now.wall_ms = 1'767'000'000'000;  // the tick's time
        s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://x");
        s.connection.session = q::api::AuthSession{};
        // The same id as the message's author below, which makes it the user's own message.
        s.connection.session->user_id = "me";
        s.conversations.selected_conversation_id = "c";
        // Without a lifetime no entry is made at all, while zero is stored as an entry. Both must
        // leave the message alone.
        if (c.ttl) s.settings.chat_ttl_seconds["c"] = *c.ttl;
        q::api::Message m;
        m.id = "m";
        m.author_id = "me";
        m.deleted = c.deleted;
        // The earliest time is used as it stands. Added to the tick's time it would become a later
        // moment and no longer test the limit.
        m.sent_at = c.sent_at == min ? min : s.now.wall_ms + c.sent_at;
        s.conversations.messages.push_back(m);
        const q::Effect e = q::update::reduce(s, q::WindowMsg{msg::Tick{}});
        // std::get throws if the effect is not a batch, so a tick with nothing to delete must
        // return one too.
        const auto& batch = std::get<std::vector<q::Effect>>(e.kind);
        EXPECT_EQ(batch.size(), c.expires ? 2u : 1u) << c.what;  // the heartbeat, then the deletion
        EXPECT_EQ(s.conversations.messages.size(), 1u) << c.what;  // the own message stays until the backend says
    }
}

// The steps form a ring: off, an hour, a day, a week, off again. A value outside the ring, such as
// 120, goes to an hour just as off does.
TEST(MessageLifetime, TheHeaderControlStepsTheOpenConversationsLifetimeAndSavesIt) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> before;
        std::optional<std::int64_t> after;
    } cases[] = {
        {"off", std::nullopt, 3600},
        {"an hour", 3600, 86400},
        {"a day", 86400, 604800},
        {"a week", 604800, std::nullopt},
        {"a value from elsewhere", 120, 3600},
    };
    for (const auto& c : cases) {
        PrivateHome home;
        q::AppState s;
        s.local.data_dir = home.data_dir();
        s.conversations.selected_conversation_id = "c-open";
        // A second conversation with its own lifetime shows that the step touches only the open
        // one.
        s.settings.chat_ttl_seconds["c-other"] = 86400;
        if (c.before) s.settings.chat_ttl_seconds["c-open"] = *c.before;
        // The jobs in the returned effect are run here, before the settings are loaded again from
        // disk below.
        q::testing::run_store_jobs(q::update::reduce(s, q::ConversationsMsg{msg::StepDisappearingTime{}}));
        const auto& ttl = s.settings.chat_ttl_seconds;
        // Off means that the entry is missing, not that it is zero. The contains test comes first
        // because at() throws on a missing key.
        EXPECT_EQ(ttl.contains("c-open") ? std::optional(ttl.at("c-open")) : std::nullopt, c.after) << c.what;
        EXPECT_EQ(ttl.at("c-other"), 86400) << c.what;
        // Saved at once: a new start reads the same lifetimes.
        const auto saved = q::crypto::load_settings(home.data_dir()).chat_ttl_seconds;
        EXPECT_EQ(saved.contains("c-open") ? std::optional(saved.at("c-open")) : std::nullopt, c.after) << c.what;
        // Equal sizes rule out leftovers in the file: after the step from a week to off, only the
        // other conversation's entry may remain.
        EXPECT_EQ(saved.size(), ttl.size()) << c.what;
    }
}

TEST(MessageLifetime, TheHeaderControlDoesNothingWithNothingOpen) {
    PrivateHome home;
    q::AppState s;
    // No conversation is selected, so there is no id to file a lifetime under, and no entry may
    // appear.
    q::update::reduce(s, q::ConversationsMsg{msg::StepDisappearingTime{}});
    EXPECT_TRUE(s.settings.chat_ttl_seconds.empty());
    EXPECT_FALSE(std::filesystem::exists(home.data_dir() / "settings.json"));
}
