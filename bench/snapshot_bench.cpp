// Building and applying one snapshot of a conversation with 10,000 message rows in which one
// message changed: the publisher's copy on the network side, then the rows, the diff and the
// property writes on the UI side. The authors have downloaded avatars, as in use. Goal: under
// 2 ms, with exactly one dataChanged. Prints the median time, its ratio to the goal and the
// notifications of the last pass.
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_conversation.hpp"
#include "runtime/channel.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"

namespace q = quorvane;
namespace ui = quorvane::ui;

namespace {

constexpr int message_count = 10'000;
constexpr double goal_ms = 2.0;
constexpr int author_count = 7;

using quorvane::bench::avatar_url;

q::AppState conversation_state() {
    q::AppState s = q::bench::open_group_state();
    const std::int64_t start = 1'700'000'000'000;
    for (int i = 0; i < message_count; ++i) {
        q::api::Message m;
        m.id = "m" + std::to_string(i);
        m.author_id = i % 3 == 0 ? "me" : "u" + std::to_string(i % author_count);
        m.author_name = "Author " + std::to_string(i % author_count);
        m.author_avatar_color = "#4DB884";
        m.author_avatar_image_url = avatar_url(i % author_count);
        m.body = "message number " + std::to_string(i) + ", a usual short line of chat";
        m.kind = "text";
        m.sent_at = start + static_cast<std::int64_t>(i) * 60'000;
        if (i % 10 == 0) m.reactions = {{"👍", 1, false}};
        s.conversations.messages.push_back(std::move(m));
    }
    q::bench::cache_avatars(s, author_count);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::UiBridge bridge(tx);
    ui::SnapshotPublisher publisher([&](ui::UiSnapshot s) { bridge.apply(s); });
    int changed = 0, structural = 0;
    auto* model = bridge.window().conversation()->messages();
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++changed; });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        QObject::connect(model, signal, [&] { ++structural; });
    }

    q::AppState state = conversation_state();
    publisher.publish(state);  // the first pass fills the model

    std::vector<double> times;
    for (int round = 0; round < 50; ++round) {
        auto& m = state.conversations.messages[static_cast<std::size_t>(message_count / 2)];
        m.reactions = {{"👍", static_cast<std::uint32_t>(round + 2), true}};
        changed = structural = 0;
        const auto t0 = std::chrono::steady_clock::now();
        publisher.step_begin(q::WindowMsg{q::msg::Tick{}});
        publisher.publish(state);
        const auto t1 = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::ranges::sort(times);
    const double median = times[times.size() / 2];
    std::printf("snapshot of %d message rows, one changed: median %.3f ms, goal %.1f ms, ratio %.2f; "
                "last pass: %d dataChanged, %d inserts or removals\n",
                message_count, median, goal_ms, median / goal_ms, changed, structural);
    return 0;
}
