// A large server's detail as the loopback backend serves it (GET "/servers/{id}" over a kept-alive
// HTTP connection, the whole reply read): asked for right after a change of the data (written when
// asked), asked for again with nothing changed (the kept text), and asked for once the data has
// stood still (written ahead). For servers of 500, 5,000, 20,000 and 50,000 members (or
// --members=N,M); prints the medians and the kept and written-ahead ones' ratios to the first.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "loopback_backend.hpp"
#include "routes_servers.hpp"
#include "server_sizes.hpp"

namespace fx = quorvane::fixtures;
namespace asio = boost::asio;
namespace http = boost::beast::http;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int runs = 7;
const std::string token = "tok-detail-bench";
const std::string server_id = "srv-big";

void seed(fx::BackendData& d, int members) {
    auto& w = d.world;
    auto& store = w.server_store;
    w.add_user("u-ada", "ada", token);
    store.servers.push_back({{"id", server_id}, {"name", "Big"}, {"owner_id", "u-ada"}, {"invite_code", "inv-big"}});
    store.roles.push_back({{"id", "role-big"}, {"server_id", server_id}, {"name", "everyone"}, {"position", 0},
                           {"permissions", 16}});
    store.channels.push_back({{"id", "ch-big"}, {"server_id", server_id}, {"name", "general"}, {"position", 0}});
    store.members.push_back({{"server_id", server_id}, {"user_id", "u-ada"}, {"role_ids", fx::Json::array()}});
    for (int i = 0; i < members; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "user-%08d", i);
        w.add_user(id, "member" + std::to_string(i), {}, {{"display_name", "Member " + std::to_string(i)}});
        store.members.push_back({{"server_id", server_id}, {"user_id", id}, {"role_ids", fx::Json::array()},
                                 {"username", "member" + std::to_string(i)},
                                 {"display_name", "Member " + std::to_string(i)}});
    }
}

//! One kept-alive connection to the backend.
class Connection {
public:
    explicit Connection(std::uint16_t port) {
        asio::ip::tcp::resolver resolver(io_);
        asio::connect(socket_, resolver.resolve("127.0.0.1", std::to_string(port)));
    }

    //! The time from the request sent to its whole reply read, in ms; negative when it failed.
    double get(const std::string& target) {
        http::request<http::empty_body> req{http::verb::get, target, 11};
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::authorization, "Bearer " + token);
        req.keep_alive(true);
        const auto t0 = Clock::now();
        http::write(socket_, req);
        http::response_parser<http::string_body> parser;
        // Beast reads no more than the buffer has room for: 512 bytes a read without this.
        buffer_.reserve(64 * 1024);
        parser.body_limit(std::uint64_t{256} * 1024 * 1024);
        http::read(socket_, buffer_, parser);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        return parser.get().result_int() == 200 && !parser.get().body().empty() ? ms : -1;
    }

private:
    asio::io_context io_;
    asio::ip::tcp::socket socket_{io_};
    boost::beast::flat_buffer buffer_;
};

//! Whether every server's detail has been written ahead for the data as it stands.
bool written_ahead(fx::LoopbackBackend& backend) {
    bool ready = false;
    backend.read_data([&](const fx::BackendData& d) {
        const auto& kept = d.world.server_store.kept_details;
        const auto text = kept.texts.find(server_id);
        ready = !kept.writing && text != kept.texts.end() && text->second.changes == d.changes;
    });
    return ready;
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const auto sizes = quorvane::bench::server_sizes(argc, argv);
    for (const int members : sizes) {
        fx::LoopbackBackend backend;
        fx::add_servers_routes(backend);
        backend.with_data([members](fx::BackendData& d) { seed(d, members); });
        Connection connection(backend.port());
        const std::string target = "/servers/" + server_id;
        std::vector<double> asked, again, ahead;
        for (int run = 0; run < runs; ++run) {
            // A change that changes nothing: what was kept may be stale, so it is written again.
            backend.with_data([](fx::BackendData&) {});
            asked.push_back(connection.get(target));
            again.push_back(connection.get(target));
            backend.with_data([](fx::BackendData&) {});
            while (!written_ahead(backend)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            ahead.push_back(connection.get(target));
        }
        if (std::ranges::any_of(asked, [](double t) { return t < 0; }) ||
            std::ranges::any_of(again, [](double t) { return t < 0; }) ||
            std::ranges::any_of(ahead, [](double t) { return t < 0; })) {
            std::fprintf(stderr, "server detail: a request of %d members failed\n", members);
            return 1;
        }
        const double a = median(asked), k = median(again), w = median(ahead);
        std::printf("%6d members: after a change %8.2f ms, again %7.2f ms, written ahead %7.2f ms (medians of %d); "
                    "ratios to after a change: again %.3f, written ahead %.3f\n",
                    members, a, k, w, runs, k / a, w / a);
    }
    return 0;
}
