// Reading a long history back, page by page, on the road the window takes: the real loop on its
// runtime, the conversation dispatcher over HTTP against the loopback backend, the reducer and
// the published snapshot. A group of 1,000 and one of 50,000 messages are opened, and the list's
// top asks for older pages one after the other; each page is timed from the request until the
// snapshot shows it. Prints the pages' times, their medians and the ratio of the large history's
// to the small one's (flat: 1.0), and of the large history's last pages to its first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_social.hpp"

namespace q = quorvane;
namespace fx = quorvane::fixtures;
namespace msg = quorvane::msg;
using Clock = std::chrono::steady_clock;
using quorvane::testing::LoopHarness;

namespace {

constexpr int pages = 9;  // all the small history holds before its newest page
const std::string group = "c-history";

LoopHarness::Options seeded(int count) {
    LoopHarness::Options o;
    o.serve = [count](fx::LoopbackBackend& b) {
        fx::add_misc_routes(b);
        fx::add_social_routes(b);
        fx::add_conv_routes(b);
        b.with_data([count](fx::BackendData& d) {
            auto& w = d.world;
            w.add_user("u-ann", "ann", "", {{"email", "ann@example.org"}, {"email_verified", true}});
            w.passwords["u-ann"] = "pw-ann";
            w.add_user("u-bo", "bo", "", {{"email", "bo@example.org"}, {"email_verified", true}});
            const double start = 1'700'000'000'000.0;
            w.conversations.push_back({group, "group", "History", {"u-ann", "u-bo"}, start + count, {}, 0});
            auto& list = w.messages[group];
            list.reserve(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                fx::World::StoredMessage m;
                const std::string author = i % 3 ? "u-bo" : "u-ann";
                m.record = {{"id", "m" + std::to_string(i)},
                            {"conversation_id", group},
                            {"author_id", author},
                            {"author", {{"id", author}, {"display_name", author == "u-bo" ? "Bo" : "Ann"}}},
                            {"body", "message number " + std::to_string(i) + " with a few words in it"},
                            {"kind", "text"},
                            {"encrypted", false},
                            {"created_at", start + i},
                            {"deleted", false},
                            {"pinned", false}};
                list.push_back(std::move(m));
            }
        });
    };
    return o;
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v.empty() ? 0 : v[v.size() / 2];
}

//! The milliseconds of each older page, from the list's request until a snapshot shows it.
std::vector<double> page_times(int count, int wanted) {
    LoopHarness h(seeded(count));
    if (!h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; })) return {};
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"ann"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-ann"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    if (!h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); })) return {};
    if (!h.wait_for([](const q::AppState& s) { return !s.conversations.conversations.empty(); })) return {};
    h.post(q::ConversationsMsg{msg::OpenConversation{group}});
    if (!h.wait_for_snapshot([](const q::AppState& s) { return s.conversations.messages.size() == 100; },
                             std::chrono::seconds(30)))
        return {};
    std::vector<double> times;
    for (int page = 1; page <= wanted; ++page) {
        // Each older page asks for the oldest message's millisecond again, so it brings 99 rows:
        // a page has come once the list grew and nothing is loading.
        const std::size_t shown = h.read([](const q::AppState& s) { return s.conversations.messages.size(); });
        const auto start = Clock::now();
        h.post(q::MessagesMsg{msg::LoadOlderMessages{}});
        if (!h.wait_for_snapshot(
                [&](const q::AppState& s) { return s.conversations.messages.size() > shown && !s.conversations.older_loading; },
                std::chrono::seconds(30)))
            break;
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

void print(const char* label, const std::vector<double>& t) {
    std::printf("%-22s", label);
    for (double ms : t) std::printf(" %6.2f", ms);
    std::printf("   median %.2f ms\n", median(t));
}

}  // namespace

int main() {
    const auto small = page_times(1'000, pages);
    const auto large = page_times(50'000, 4 * pages);
    if (small.size() != pages || large.size() != 4 * pages) {
        std::fprintf(stderr, "bench_message_history: a page did not arrive\n");
        return 1;
    }
    std::printf("older pages of 100 messages, ms each (request to snapshot)\n");
    print("1,000 messages:", small);
    print("50,000 messages:", large);
    const std::vector<double> first(large.begin(), large.begin() + pages);
    const std::vector<double> last(large.end() - pages, large.end());
    std::printf("ratio 50,000 / 1,000 (first %d pages' medians): %.2f\n", pages, median(first) / median(small));
    std::printf("ratio at 50,000, pages %d-%d / pages 1-%d: %.2f\n", 3 * pages + 1, 4 * pages, pages,
                median(last) / median(first));
    return 0;
}
