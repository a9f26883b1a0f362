// Reading a server's member list from its detail reply: the text as the backend sends it (the
// server, 50 channels, 3 roles and N members) into the member records the state holds, two ways:
// read whole (the document, then one value per member, then the records: the road before) and
// streamed (each member entry read as it comes, straight into its record). Measured per size:
// the time (median of a few runs), the most heap held at once while reading and what the
// records hold after; and the time of the streamed road's reading alone (the member entries,
// the owner and the roles, before the records are made); and the time the client takes to take
// the reply's body in before it is read (the exchange's body reader fed the text in the pieces
// it reads, the long texts cut, the UTF-8 checked). Prints a table over the sizes (500,
// 5,000, 20,000 and 50,000 members, or those of --members=N,M,...) with the streamed road's
// ratios to the whole one.
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/client/client.hpp"
#include "net/http/exchange.hpp"
#include "records/member_order.hpp"
#include "records/member_records.hpp"
#include "records/member_values.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/rest_json.hpp"
#include "server_sizes.hpp"
#include "util/text.hpp"

namespace {

std::atomic<long long> heap_now{0};
std::atomic<long long> heap_peak{0};

void count_in(void* p) {
    if (p == nullptr) return;
    const long long now = heap_now += static_cast<long long>(malloc_usable_size(p));
    long long peak = heap_peak.load(std::memory_order_relaxed);
    while (now > peak && !heap_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void* counted_new(std::size_t size) {
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    count_in(p);
    return p;
}

void counted_delete(void* p) noexcept {
    if (p == nullptr) return;
    heap_now -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }

namespace {

namespace api = quorvane::api;
using api::RestValue;

constexpr std::string_view base_url = "https://chat.example.com";
constexpr int runs = 5;

//! A detail reply as a backend writes it: keys in order, so the members come before the roles.
std::string detail_text(int members) {
    RestValue detail;
    detail["server"] = {{"id", "srv-1"}, {"name", "Big server"}, {"owner_id", "user-00000000000000000000"}};
    detail["channels"] = RestValue::array();
    for (int i = 0; i < 50; ++i)
        detail["channels"].push_back({{"id", "ch-" + std::to_string(i)}, {"server_id", "srv-1"},
                                      {"name", "channel-" + std::to_string(i)}, {"position", i}});
    detail["categories"] = RestValue::array();
    detail["roles"] = RestValue::array({{{"id", "role-everyone"}, {"name", "everyone"}, {"color", ""}, {"position", 0}},
                                        {{"id", "role-regular"}, {"name", "Regular"}, {"color", "#3FB36B"}, {"position", 1}},
                                        {{"id", "role-mods"}, {"name", "Moderators"}, {"color", "#E0A040"}, {"position", 2}}});
    RestValue list = RestValue::array();
    for (int i = 0; i < members; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "user-%020d", i);
        RestValue m = {{"server_id", "srv-1"}, {"user_id", id}, {"username", "member" + std::to_string(i)},
                       {"display_name", "Member " + std::to_string(i)}, {"joined_at", 1'700'000'000'000LL + i}};
        m["role_ids"] = i % 4 == 0 ? RestValue::array({"role-regular"}) : RestValue::array();
        if (i % 50 == 0) m["role_ids"].push_back("role-mods");
        if (i % 3 == 0) m["avatar_storage_key"] = "avatars/" + std::string(id) + ".png";
        list.push_back(std::move(m));
    }
    detail["members"] = std::move(list);
    return detail.dump();
}

api::LastSeenMap seen_of(int members) {
    api::LastSeenMap seen;
    for (int i = 0; i < members; ++i) {
        char id[32];
        std::snprintf(id, sizeof id, "user-%020d", i);
        seen[id] = 1'700'000'000'000.0 + i;
    }
    return seen;
}

bool by_column(const api::Member& a, const api::Member& b) { return api::member_before(a, b); }

//! The road before: the whole reply as one document, a value per member, then the records.
std::vector<api::Member> read_whole(const std::string& text, const api::LastSeenMap& seen) {
    auto detail = api::parse_rest_json(text);
    if (!detail) std::abort();
    const std::string owner = api::value_get_string((*detail)["server"], "owner_id");
    const auto roles = api::json_array_at(*detail, "roles");
    api::BackendArray values;
    for (const auto& entry : api::json_array_at(*detail, "members"))
        if (entry.is_object()) values.push_back(api::reshape_member(entry, owner, roles, base_url, seen));
    std::vector<api::Member> out;
    out.reserve(values.size());
    for (const auto& v : values) out.push_back(api::decode_member(*v.as_object()));
    std::stable_sort(out.begin(), out.end(), by_column);
    return out;
}

//! The road now: each entry read as it is checked, straight into its record.
std::vector<api::Member> read_streamed(const std::string& text, const api::LastSeenMap& seen) {
    auto records = api::read_member_records(text, base_url, seen);
    if (!records) std::abort();
    return std::move(*records);
}

//! The streamed road's reading alone: the entries, the owner and the roles.
std::size_t read_entries(const std::string& text, const api::LastSeenMap&) {
    auto list = api::read_server_members(text);
    if (!list) std::abort();
    return list->entries.size();
}

//! The reply's body as the client takes it in: through the exchange's body reader with the
//! reply's filter, a piece of the room it reads into at a time, then made whole as UTF-8.
std::string body_taken(const std::string& text) {
    namespace client = quorvane::client;
    const client::BodyFilter filter = client::detail::reply_body_filter();
    boost::beast::http::response_header<> head;
    client::KeptBody::value_type body;
    body.filter = &filter;
    client::KeptBody::reader reader(head, body);
    boost::system::error_code ec;
    reader.init(static_cast<std::uint64_t>(text.size()), ec);
    for (std::size_t at = 0; at < text.size(); at += client::body_read_room) {
        const std::size_t n = std::min(client::body_read_room, text.size() - at);
        reader.put(boost::asio::const_buffer(text.data() + at, n), ec);
    }
    reader.finish(ec);
    return quorvane::text::utf8_made_whole(std::move(body.text));
}

double body_ms(const std::string& text) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string taken = body_taken(text);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (taken != text) std::abort();
    }
    std::ranges::sort(times);
    return times[times.size() / 2];
}

struct Figures {
    double ms = 0;
    double peak_mb = 0;  // the most heap held at once while reading, above what was held before
    double held_mb = 0;  // what the records hold after
};

template <class Read>
Figures measure(Read read, const std::string& text, const api::LastSeenMap& seen, std::size_t members) {
    Figures f;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const long long before = heap_now.load();
        heap_peak = before;
        const auto t0 = std::chrono::steady_clock::now();
        const auto read_members = [&](const auto& records) {
            if constexpr (std::is_integral_v<std::decay_t<decltype(records)>>) return records;
            else return records.size();
        };
        auto records = read(text, seen);
        const auto t1 = std::chrono::steady_clock::now();
        if (read_members(records) != members) std::abort();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        f.peak_mb = static_cast<double>(heap_peak.load() - before) / 1e6;
        f.held_mb = static_cast<double>(heap_now.load() - before) / 1e6;
    }
    std::ranges::sort(times);
    f.ms = times[times.size() / 2];
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("reading a server's members from its detail reply (medians of %d runs; memory: heap):\n", runs);
    std::printf("%8s %9s | %9s %9s %6s | %10s %10s %6s | %9s %9s %9s | %8s %8s\n", "members", "reply MB", "whole ms",
                "stream ms", "ratio", "whole peak", "strm peak", "ratio", "whole MB", "strm MB", "B/member", "read ms",
                "body ms");
    double base_ms = 0;
    int base_size = 0;
    for (const int size : quorvane::bench::server_sizes(argc, argv)) {
        const std::string text = detail_text(size);
        const api::LastSeenMap seen = seen_of(size);
        const auto n = static_cast<std::size_t>(size);
        const Figures whole = measure(read_whole, text, seen, n);
        const Figures streamed = measure(read_streamed, text, seen, n);
        const Figures reading = measure(read_entries, text, seen, n);
        if (base_size == 0) {
            base_ms = streamed.ms / size;
            base_size = size;
        }
        const double body = body_ms(text);
        std::printf("%8d %9.1f | %9.2f %9.2f %6.2f | %10.1f %10.1f %6.2f | %9.1f %9.1f %9.0f | %8.2f %8.2f\n", size,
                    static_cast<double>(text.size()) / 1e6, whole.ms, streamed.ms, streamed.ms / whole.ms,
                    whole.peak_mb, streamed.peak_mb, streamed.peak_mb / whole.peak_mb, whole.held_mb,
                    streamed.held_mb, streamed.held_mb * 1e6 / size, reading.ms, body);
        std::printf("%8s streamed time per member %.2f x that of %d members\n", "", streamed.ms / size / base_ms,
                    base_size);
    }
    return 0;
}
