// Opening a large server on the road the window takes: the real loop on its runtime, the servers
// dispatcher over HTTP against the loopback backend, the reducer and the published snapshot, with
// the window's report of the member rows in view as the member column sends it. For a server of
// 500 and one of 20,000 members (or --members=N,M): the time from choosing the server until a
// snapshot holds its member list, the presence requests made once the rows in view are known,
// and a presence notice for one member in view, from the frame until a snapshot shows it. Also
// the time the loopback backend takes to seed a server of 50,000 members. Prints each size's
// figures (goal: at most a few hundred presence requests).
#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "loop_harness.hpp"
#include "member_world.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_servers.hpp"
#include "routes_social.hpp"
#include "server_sizes.hpp"
#include "util/time_text.hpp"

namespace q = quorvane;
namespace fx = quorvane::fixtures;
namespace msg = quorvane::msg;
using Clock = std::chrono::steady_clock;
using quorvane::testing::LoopHarness;

namespace {

constexpr int rows_in_view = 40;  // what a member column of 760 px shows, with its margin after
constexpr int margin = 20;
constexpr int notices = 21;
const std::string& server = q::bench::big_server;
using q::bench::member_id;

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v.empty() ? 0 : v[v.size() / 2];
}

//! Ann, owner of a server of `members` other members, each with a presence record.
void seed(fx::BackendData& d, int members) { q::bench::seed_member_world(d, members); }

struct Figures {
    double column_ms = 0;
    std::size_t presence_requests = 0;
    double notice_ms = 0;
};

std::size_t presence_requests(fx::LoopbackBackend& b) {
    return static_cast<std::size_t>(std::ranges::count_if(b.requests(), [](const fx::RecordedRequest& r) {
        return r.method == "GET" && r.target.starts_with("/presence/");
    }));
}

std::optional<Figures> run(int members) {
    LoopHarness::Options o;
    o.serve = [members](fx::LoopbackBackend& b) {
        fx::add_misc_routes(b);
        fx::add_social_routes(b);
        fx::add_conv_routes(b);
        fx::add_servers_routes(b);
        b.with_data([members](fx::BackendData& d) { seed(d, members); });
    };
    LoopHarness h(o);
    if (!h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; })) return std::nullopt;
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"ann"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-ann"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    if (!h.wait_for([](const q::AppState& s) { return !s.servers.servers.empty(); }, std::chrono::seconds(30)))
        return std::nullopt;
    Figures f;
    const std::size_t all = static_cast<std::size_t>(members) + 1;
    const std::size_t before = presence_requests(h.backend());
    const auto start = Clock::now();
    h.post(q::ServersMsg{msg::SelectServer{server}});
    if (!h.wait_for_snapshot([&](const q::AppState& s) { return s.servers.members.size() == all; }, std::chrono::seconds(60)))
        return std::nullopt;
    f.column_ms = ms_since(start);

    // The column names its first rows and a margin, as the window does once they show.
    const auto shown = h.read([](const q::AppState& s) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < std::min<std::size_t>(s.servers.members.size(), rows_in_view + margin); ++i)
            ids.push_back(s.servers.members[i].user_id);
        return ids;
    });
    h.post(q::ServersMsg{msg::MembersInView{shown}});
    if (!h.wait_for([&](const q::AppState& s) {
            return s.servers.presence_asked.empty() && s.servers.presence_cache.size() >= shown.size();
        }, std::chrono::seconds(30)))
        return std::nullopt;
    f.presence_requests = presence_requests(h.backend()) - before;

    // One member in view comes online: the backend tells everyone, naming them.
    std::vector<double> times;
    for (int n = 0; n < notices; ++n) {
        const std::string id = shown[static_cast<std::size_t>(2 + 3 * n) % shown.size()];
        const double seen = static_cast<double>(q::util::now_millis()) - n;
        h.backend().with_data([&](fx::BackendData& d) {
            d.presence[id]["status"] = "online";
            d.presence[id]["last_seen_at"] = seen;
        });
        const auto at = Clock::now();
        h.backend().push_socket_text(fx::Json{{"type", "presence"}, {"payload", {{"user_id", id}}}}.dump());
        // The step that takes the look-up writes the cache and the time beside the member's row
        // together; the wait reads the cache, so that it costs the same at every size.
        if (!h.wait_for_snapshot([&](const q::AppState& s) {
                const auto at = s.servers.presence_cache.find(id);
                return at != s.servers.presence_cache.end() && at->second.seen.last_seen_at == static_cast<std::int64_t>(seen);
            }, std::chrono::seconds(30)))
            return std::nullopt;
        times.push_back(ms_since(at));
    }
    f.notice_ms = median(times);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    // 500 and 20,000 unless --members (or QUORVANE_MEMBERS) names others.
    std::vector<int> sizes = q::bench::server_sizes(argc, argv);
    if (sizes == std::vector<int>{500, 5'000, 20'000, 50'000}) sizes = {500, 20'000};
    std::ranges::sort(sizes);
    // The seeding of the largest server the benchmarks use, through the backend's own routes' store.
    {
        const auto start = Clock::now();
        fx::LoopbackBackend backend;
        fx::add_servers_routes(backend);
        backend.with_data([](fx::BackendData& d) { seed(d, 50'000); });
        std::printf("seeding a server of 50,000 members: %.2f s\n", ms_since(start) / 1000);
    }
    std::vector<Figures> rows;
    for (int size : sizes) {
        auto f = run(size);
        if (!f) {
            std::fprintf(stderr, "bench_member_presence: the server of %d members did not open\n", size);
            return 1;
        }
        rows.push_back(*f);
        std::printf("%6d members: column %8.2f ms, presence requests %4zu, a notice %6.2f ms\n", size, f->column_ms,
                    f->presence_requests, f->notice_ms);
    }
    return 0;
}
