// A large server's member list read while its detail comes in: over real HTTP the list is the one
// its whole text reads to, and so is the list of a text made whole from broken UTF-8; the reader
// of a reply shown piece by piece reads its entries as they come, counts only the one reply it
// began, and never starts for a short one.
#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include <gtest/gtest.h>

#include "net/dispatch/servers/dispatch_servers.hpp"
#include "net/dispatch/servers/members_ahead.hpp"
#include "net/dispatch/servers_harness.hpp"

namespace quorvane::testing {
namespace {

using fixtures::Json;

// A detail of `count` members past the length a list is read ahead from, with names that need
// escapes and more than ASCII, role ids, a bot and an owner among them.
std::string large_detail(int count, std::string_view broken = "") {
    Json members = Json::array();
    for (int i = 0; i < count; ++i) {
        Json m = {{"server_id", "srv-big"},
                  {"user_id", "m-" + std::to_string(i)},
                  {"display_name", "Member \"" + std::to_string(count - i) + "\" \u00e9\u00e8 \\ " + std::string(40, 'x')},
                  {"username", "member" + std::to_string(i)},
                  {"role_ids", i % 7 == 0 ? Json::array({"r-mod"}) : Json::array()}};
        if (i % 500 == 3) m["is_bot"] = true;
        members.push_back(std::move(m));
    }
    const Json detail = {{"server", {{"id", "srv-big"}, {"owner_id", "m-1234"}}},
                         {"channels", Json::array({{{"id", "c-1"}, {"name", "general"}}})},
                         {"roles", Json::array({{{"id", "r-mod"}, {"name", "Mod"}, {"position", 1}}})},
                         {"members", members}};
    std::string text = detail.dump();
    if (!broken.empty()) text.replace(text.find("member77\""), 8, broken);
    return text;
}

class MembersAheadTest : public ServersHarness {};

TEST_F(MembersAheadTest, ALargeServersListIsTheOneItsWholeTextReadsTo) {
    const std::string texts[] = {large_detail(4000), large_detail(4000, "mem\xC3(er77")};
    for (const auto& text : texts) {
        ASSERT_GT(text.size(), dispatch_servers::members_ahead_from);
        backend.answer("GET", "/servers/{}", fixtures::Reply::text(200, text, "application/json"));
        const auto as_it_came = run(client::send_rest_text(api, client::Method::Get, "/servers/srv-big"));
        ASSERT_TRUE(as_it_came);
        const auto expected = api::read_member_records(*as_it_came, api->base_url, {});
        ASSERT_TRUE(expected);
        ASSERT_EQ(expected->size(), 4000u);
        const auto listed = run(dispatch_servers::fetch_member_list(api, "srv-big"));
        ASSERT_TRUE(listed) << listed.error().text;
        EXPECT_EQ(*listed, *expected);
    }
}

// Whether `done` comes true within a few seconds, looked at every millisecond.
bool comes_true(const std::function<bool()>& done) {
    for (int i = 0; i < 5000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The reader runs on a thread of its own, as it does beside the exchange's, which this test's
// thread plays: the text grows while it is read.
TEST_F(MembersAheadTest, TheReaderReadsTheEntriesAsTheyComeOfTheOneReplyItBegan) {
    const std::string whole = large_detail(3000);
    const auto expected = api::read_member_records(whole, api->base_url, {});
    ASSERT_TRUE(expected);
    boost::asio::thread_pool reader_thread(1);
    const auto read_so_far = [](dispatch_servers::MembersAhead& s) {
        std::lock_guard held(s.reading);
        return s.ahead.entries.size();
    };
    for (const int replies : {1, 2}) {
        auto state = std::make_shared<dispatch_servers::MembersAhead>(reader_thread.get_executor(), api->base_url);
        const auto watch = dispatch_servers::members_ahead_watch(state);
        // The reply's text as an exchange shows it: room for all of it at once, then piece by piece.
        std::string reply;
        reply.reserve(whole.size());
        watch->begun(reply.data(), whole.size());
        // Half of it comes: the entries in that half are read, and no more.
        reply.append(whole, 0, whole.size() / 2);
        watch->arrived(reply.size());
        EXPECT_TRUE(comes_true([&] { return read_so_far(*state) > 1000; }));
        EXPECT_LT(read_so_far(*state), 1600u);
        // The rest comes and the exchange ends.
        reply.append(whole, whole.size() / 2);
        watch->arrived(reply.size());
        EXPECT_TRUE(comes_true([&] { return read_so_far(*state) == 3000; }));
        watch->closed();
        // A second reply begun for the same list (a request sent again) leaves none of it counted.
        if (replies == 2) watch->begun(reply.data(), whole.size());
        auto ahead = dispatch_servers::take_members_ahead(*state);
        EXPECT_EQ(ahead.entries.size(), replies == 1 ? 3000u : 0u);
        EXPECT_EQ(api::read_member_records(reply, api->base_url, {}, std::move(ahead)), expected);
    }
    // A short reply is read once it is whole: nothing starts for it.
    auto state = std::make_shared<dispatch_servers::MembersAhead>(reader_thread.get_executor(), api->base_url);
    const auto watch = dispatch_servers::members_ahead_watch(state);
    const std::string short_text = large_detail(10);
    watch->begun(short_text.data(), short_text.size());
    watch->arrived(short_text.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    watch->closed();
    EXPECT_TRUE(dispatch_servers::take_members_ahead(*state).entries.empty());
}

// The second half of what is left of a large list is read beside the reader of the rest, on a
// thread of its own: from where an entry begins, it reads to the list's end, and the records are
// those of the whole text; from a place inside an entry, what it read is left. A second reader
// starts only while as much as the length a list is read ahead from is left.
TEST_F(MembersAheadTest, TheSecondHalfOfALargeListIsReadBesideTheRest) {
    const std::string whole = large_detail(3000);
    ASSERT_GT(whole.size(), dispatch_servers::members_ahead_from);
    const auto expected = api::read_member_records(whole, api->base_url, {});
    ASSERT_TRUE(expected);
    api::MemberReadAhead all;
    while (api::read_members_ahead(all, whole, api->base_url, 64)) {
    }
    ASSERT_EQ(all.entries.size(), 3000u);
    boost::asio::thread_pool tail_thread(1);
    const auto at_the_end = [](dispatch_servers::MembersAhead& s) {
        std::lock_guard held(s.reading);
        return s.ahead.stage == api::MemberReadAhead::Stage::Done;
    };
    const std::size_t entry_at = all.entries[1800].first;
    const std::size_t inside = entry_at + 1;
    for (const std::size_t from : {entry_at, inside}) {
        const auto state = dispatch_servers::start_members_tail(tail_thread.get_executor(), api->base_url, whole, from);
        if (from == entry_at) {
            EXPECT_TRUE(comes_true([&] { return at_the_end(*state); }));
        }
        api::MemberReadAhead read = dispatch_servers::take_members_ahead(*state);
        EXPECT_EQ(read.entries.size(), from == entry_at ? 1200u : 0u);
        const auto records = api::read_member_records(whole, api->base_url, {}, {}, {from, [&] { return std::move(read); }});
        EXPECT_EQ(records, expected);
    }
    // With nothing read ahead, a second reader starts halfway, at an entry; with all of it read,
    // none does.
    std::shared_ptr<dispatch_servers::MembersAhead> tail;
    const auto started = dispatch_servers::members_tail(api, whole, {}, tail);
    ASSERT_TRUE(started.take);
    ASSERT_TRUE(tail);
    EXPECT_TRUE(std::ranges::any_of(all.entries, [&](const auto& e) { return e.first == started.from; }));
    EXPECT_NEAR(static_cast<double>(started.from), whole.size() / 2.0, 1000.0);
    EXPECT_EQ(api::read_member_records(whole, api->base_url, {}, {}, started), expected);
    std::shared_ptr<dispatch_servers::MembersAhead> no_tail;
    EXPECT_FALSE(dispatch_servers::members_tail(api, whole, all, no_tail).take);
    EXPECT_FALSE(no_tail);
}

}  // namespace
}  // namespace quorvane::testing
