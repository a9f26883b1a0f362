// One step of a large server: its members and 500 channels, a channel open, and a typing frame
// arriving. The frame goes through the reducer and the publisher (the network thread's part) and
// the bridge writes the snapshot into the window (the UI thread's part). Run for each server size
// (500, 5,000, 20,000 and 50,000 members, or the sizes of --members=N,M,...), it prints a table of
// both parts' medians with their ratios to the smallest size. Goals: the UI part under 1 ms, and
// a frame at 20,000 members at most 1.2 times its cost at 500 on either thread. The table also
// shows the notifications the member lists sent in the last pass and how many rounds handed the
// window a new members part (none: the window had nothing to rebuild).
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_server.hpp"
#include "runtime/channel.hpp"
#include "state/update/reduce.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"

namespace q = quorvane;
namespace ui = quorvane::ui;

namespace {

constexpr int channel_count = 500;
constexpr int rounds = 200;
constexpr double goal_ms = 1.0;
constexpr double goal_ratio = 1.2;
constexpr int goal_size = 20'000;

q::AppState server_state(int member_count) {
    q::AppState s = q::bench::open_group_state();
    q::bench::open_big_server(s, channel_count, member_count, 1);
    return s;
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v[v.size() / 2];
}

struct Figures {
    int members = 0;
    double ui_ms = 0, network_ms = 0;
    int member_signals = 0, new_member_parts = 0;
};

Figures measure(int member_count) {
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::UiBridge bridge(tx);
    std::optional<ui::UiSnapshot> pending;
    ui::SnapshotPublisher publisher([&](ui::UiSnapshot s) { pending = std::move(s); });
    auto& w = bridge.window();
    Figures f{.members = member_count};
    for (QAbstractItemModel* model : {w.home()->members_online(), w.home()->members_offline(), w.home()->members_bots()}) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            QObject::connect(model, signal, [&] { ++f.member_signals; });
        }
        QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++f.member_signals; });
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++f.member_signals; });
    }

    q::AppState state = server_state(member_count);
    publisher.publish(state);
    bridge.apply(*pending);  // the first pass fills the models
    const ui::Part<q::api::Member> first_members = pending->lists.members;

    std::vector<double> network_ms, ui_ms;
    for (int round = 0; round < rounds; ++round) {
        q::msg::SubscriptionSelectEvent frame;
        if (round % 2 == 0) frame.names = {"Member 3"};
        frame.conversation_id = "ch0";
        q::StateMsg msg{q::ResultMsg{std::move(frame)}};
        f.member_signals = 0;
        const auto t0 = std::chrono::steady_clock::now();
        publisher.step_begin(msg);
        (void)q::update::reduce(state, std::move(msg));
        publisher.publish(state);
        const auto t1 = std::chrono::steady_clock::now();
        bridge.apply(*pending);
        const auto t2 = std::chrono::steady_clock::now();
        if (pending->lists.members != first_members) ++f.new_member_parts;
        network_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ui_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    f.ui_ms = median(ui_ms);
    f.network_ms = median(network_ms);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::vector<int> sizes = q::bench::server_sizes(argc, argv);
    std::vector<Figures> table;
    for (const int size : sizes) table.push_back(measure(size));
    const Figures& base = table.front();
    std::printf("typing frame in a server of %d channels, %d rounds per size (medians; ratios to %d members):\n",
                channel_count, rounds, base.members);
    std::printf("%10s %12s %9s %17s %9s %13s %12s\n", "members", "UI ms", "UI ratio", "network ms",
                "ratio", "member notes", "new parts");
    for (const Figures& f : table) {
        std::printf("%10d %12.4f %9.2f %17.4f %9.2f %13d %12d\n", f.members, f.ui_ms, f.ui_ms / base.ui_ms,
                    f.network_ms, f.network_ms / base.network_ms, f.member_signals, f.new_member_parts);
    }
    for (const Figures& f : table) {
        if (f.members != goal_size) continue;
        std::printf("typing frame at %d members: UI thread %.2f x its cost at %d (goal %.1f), network thread %.2f x "
                    "(goal %.1f); UI thread %.3f ms, ratio %.2f to the %.1f ms goal\n",
                    f.members, f.ui_ms / base.ui_ms, base.members, goal_ratio, f.network_ms / base.network_ms,
                    goal_ratio, f.ui_ms, f.ui_ms / goal_ms, goal_ms);
    }
    return 0;
}
