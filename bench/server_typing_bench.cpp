// One step of a large server: 5,000 members and 500 channels, a channel open, and a typing frame
// arriving. The frame goes through the reducer and the publisher (the network thread's part) and
// the bridge writes the snapshot into the window (the UI thread's part). Goal: the UI thread's
// part under 1 ms, with the members lists untouched. Prints the medians of both parts, the UI
// part's ratio to the goal, the notifications the member lists sent in the last pass and how many
// rounds handed the window a new members part (none: the window had nothing to rebuild).
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_conversation.hpp"
#include "runtime/channel.hpp"
#include "state/update/reduce.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"

namespace q = quorvane;
namespace ui = quorvane::ui;

namespace {

constexpr int member_count = 5'000;
constexpr int channel_count = 500;
constexpr int author_count = 7;
constexpr double goal_ms = 1.0;

q::AppState server_state() {
    q::AppState s = q::bench::open_group_state();
    q::api::Server server;
    server.server_id = "s1";
    server.name = "Big server";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    for (int i = 0; i < channel_count; ++i) {
        q::api::Channel c;
        c.conversation_id = "ch" + std::to_string(i);
        c.name = "channel-" + std::to_string(i);
        c.channel_type = i % 10 == 9 ? "voice" : "text";
        c.position = i;
        s.servers.channels.push_back(std::move(c));
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch()).count();
    for (int i = 0; i < member_count; ++i) {
        q::api::Member m;
        m.user_id = "u" + std::to_string(i);
        m.display_name = "Member " + std::to_string(i);
        m.username = "member" + std::to_string(i);
        m.avatar_color = "#4DB884";
        m.avatar_image_url = q::bench::avatar_url(i % author_count);
        m.is_bot = i % 100 == 0;
        m.last_seen_at = i % 3 == 0 ? now : now - 86'400'000;  // a third seen just now
        m.roles = {{"r1", "Regular", "#3FB36B"}};
        s.servers.members.push_back(std::move(m));
    }
    s.conversations.selected_conversation_id = "ch0";
    s.conversations.selected_conversation_kind = "channel";
    for (int i = 0; i < 50; ++i) {
        q::api::Message m;
        m.id = "m" + std::to_string(i);
        m.author_id = "u" + std::to_string(i % author_count);
        m.author_name = "Member " + std::to_string(i % author_count);
        m.author_avatar_image_url = q::bench::avatar_url(i % author_count);
        m.body = "message number " + std::to_string(i);
        m.kind = "text";
        m.sent_at = now - 3'600'000 + i * 1'000;
        s.conversations.messages.push_back(std::move(m));
    }
    q::bench::cache_avatars(s, author_count);
    return s;
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::UiBridge bridge(tx);
    std::optional<ui::UiSnapshot> pending;
    ui::SnapshotPublisher publisher([&](ui::UiSnapshot s) { pending = std::move(s); });
    auto& w = bridge.window();
    int member_signals = 0;
    for (QAbstractItemModel* model : {w.members_online(), w.members_offline(), w.members_bots()}) {
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            QObject::connect(model, signal, [&] { ++member_signals; });
        }
        QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++member_signals; });
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++member_signals; });
    }

    q::AppState state = server_state();
    publisher.publish(state);
    bridge.apply(*pending);  // the first pass fills the models
    const ui::Part<q::api::Member> first_members = pending->lists.members;
    int new_member_parts = 0;

    std::vector<double> network_ms, ui_ms;
    for (int round = 0; round < 60; ++round) {
        q::msg::SubscriptionSelectEvent frame;
        if (round % 2 == 0) frame.names = {"Member 3"};
        frame.conversation_id = "ch0";
        q::StateMsg msg{q::ResultMsg{std::move(frame)}};
        member_signals = 0;
        const auto t0 = std::chrono::steady_clock::now();
        publisher.step_begin(msg);
        (void)q::update::reduce(state, std::move(msg));
        publisher.publish(state);
        const auto t1 = std::chrono::steady_clock::now();
        bridge.apply(*pending);
        const auto t2 = std::chrono::steady_clock::now();
        if (pending->lists.members != first_members) ++new_member_parts;
        network_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        ui_ms.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    const double ui = median(ui_ms);
    std::printf("typing frame in a server of %d members and %d channels: UI thread median %.3f ms, goal %.1f ms, "
                "ratio %.2f; network thread median %.3f ms; last pass: %d member list notifications; "
                "rounds with a new members part: %d of %zu\n",
                member_count, channel_count, ui, goal_ms, ui / goal_ms, median(network_ms), member_signals,
                new_member_parts, ui_ms.size());
    return 0;
}
