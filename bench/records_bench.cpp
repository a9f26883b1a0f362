// The cost of turning a page of REST messages into records, and of sorting a large member list:
// both run on every refresh of an open conversation or server.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "records/member_order.hpp"
#include "records/message_records.hpp"
#include "records/rules/sort_orders.hpp"
#include "records/value/json_readers.hpp"

using namespace quorvane::api;

// Builds n messages whose ids keep six digits after the prefix for pages this small; the authors
// repeat every seven, so message 8 comes from u1, as message 1 does.
static RestValue message_page(int n) {
    RestValue page = RestValue::array();
    for (int i = 0; i < n; ++i) {
        RestValue m;
        m["id"] = "01HZX" + std::to_string(100000 + i);
        m["author_id"] = "u" + std::to_string(i % 7);
        m["author_name"] = "Author " + std::to_string(i % 7);
        m["body"] = "A message body of ordinary length, number " + std::to_string(i);
        m["created_at"] = 1'700'000'000 + i;
        m["reactions"] = RestValue::array({RestValue{{"emoji", "👍"}, {"count", 2}, {"reacted_by_me", true}}});
        page.push_back(std::move(m));
    }
    return page;
}

static void reshape_and_decode_message_page(benchmark::State& state) {
    // Built once, before the timed loop, so the cost of making the page stays out of the result
    // and each pass reads the same input.
    const RestValue page = message_page(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<Message> out;
        // One allocation up front keeps the vector from growing, and moving its messages, in the
        // middle of a pass.
        out.reserve(page.size());
        for (const auto& entry : page) {
            auto value = reshape_message("https://api.example.com", entry);
            out.push_back(decode_message(*value.as_object()));
        }
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(reshape_and_decode_message_page)->Arg(50);

static void sort_members(benchmark::State& state) {
    std::vector<Member> members;
    for (int i = 0; i < state.range(0); ++i) {
        Member m;
        m.user_id = "u" + std::to_string(i);
        // 7919 shares no factor with 1000, so 1000 members get 1000 different names in scattered
        // order: 0, 919, 838, 757 and so on.
        m.display_name = "Member " + std::to_string((i * 7919) % 1000);
        m.is_owner = i == 0;
        m.last_seen_at = 1'700'000'000'000LL + i;
        members.push_back(std::move(m));
    }
    for (auto _ : state) {
        // Each pass needs its own unsorted copy, as sorting in place would hand later passes a
        // sorted list; the copying is part of the measured time.
        auto copy = members;
        std::stable_sort(copy.begin(), copy.end(), [](const Member& a, const Member& b) { return member_before(a, b); });
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(sort_members)->Arg(1000);
