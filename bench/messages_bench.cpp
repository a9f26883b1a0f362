// One reducer step of the message list on a conversation holding 10,000 messages: a new message
// arriving (the next page delivered) and a reaction toggled. Prints the ratio to the 50 µs goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "state/app_state.hpp"
#include "state/update/reduce.hpp"
#include "util/private_home.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double step_goal_seconds = 50e-6;
constexpr std::size_t held = 10'000;

q::api::Message message(std::size_t i) {
    q::api::Message m;
    m.id = "m" + std::to_string(i);
    m.author_id = i % 2 ? "u-ann" : "u-bo";
    m.author_name = i % 2 ? "Ann" : "Bo";
    m.body = "message number " + std::to_string(i) + " with a few words in it";
    m.kind = "text";
    m.sent_at = 1'700'000'000'000 + static_cast<std::int64_t>(i);
    return m;
}

q::AppState open_conversation() {
    q::AppState s;
    q::api::AuthSession session;
    session.user_id = "u-ann";
    session.token = "tok";
    s.connection.session = session;
    s.conversations.selected_conversation_id = "c1";
    s.conversations.selected_conversation_kind = "group";
    for (std::size_t i = 0; i < held; ++i) s.conversations.messages.push_back(message(i));
    return s;
}

void report(benchmark::State& state, Clock::duration total) {
    const double per = std::chrono::duration<double>(total).count() / static_cast<double>(state.iterations());
    state.counters["ratio_to_goal"] = per / step_goal_seconds;
}

}  // namespace

using Page = std::shared_ptr<const std::vector<q::api::Message>>;

// A page as the live query delivers it: shared, and compared with the one before. The
// comparison is part of what a page costs the client, so the timed step includes it.
q::StateMsg delivery(const Page& page, const Page& previous) {
    msg::MessagesLoaded m{{}, "c1", page};
    if (previous) {
        m.kept = static_cast<std::size_t>(std::ranges::mismatch(*previous, *page).in1 - previous->begin());
        m.follows = previous.get();
    }
    return q::StateMsg{q::ResultMsg{std::move(m)}};
}

static void new_message_arrives(benchmark::State& state) {
    const PrivateHome home;  // a private home, never the user's own files
    auto s = open_conversation();
    const Page before = std::make_shared<const std::vector<q::api::Message>>(s.conversations.messages);
    auto list = *before;
    list.push_back(message(held));
    const Page after = std::make_shared<const std::vector<q::api::Message>>(std::move(list));
    q::update::reduce(s, delivery(before, nullptr));  // the list as made from a delivered page
    Clock::duration total{};
    for (auto _ : state) {
        const auto start = Clock::now();
        auto effect = q::update::reduce(s, delivery(after, before));
        total += Clock::now() - start;
        benchmark::DoNotOptimize(effect);
        // Back to 10,000 messages for the next round, outside the measured step.
        q::update::reduce(s, delivery(before, after));
    }
    report(state, total);
}
BENCHMARK(new_message_arrives)->Unit(benchmark::kMicrosecond);

static void reaction_toggled(benchmark::State& state) {
    const PrivateHome home;  // a private home, never the user's own files
    auto s = open_conversation();
    Clock::duration total{};
    for (auto _ : state) {
        // The newest message, the one people react to: found at the end of the list.
        q::StateMsg m{q::MessagesMsg{msg::ReactionToggled{"m9999", "\U0001F44D", std::nullopt}}};
        const auto start = Clock::now();
        auto effect = q::update::reduce(s, std::move(m));
        total += Clock::now() - start;
        benchmark::DoNotOptimize(effect);
    }
    report(state, total);
}
BENCHMARK(reaction_toggled);
