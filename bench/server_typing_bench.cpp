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

#include "bench_conversation.hpp"
#include "runtime/channel.hpp"
#include "state/update/reduce.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"

namespace q = quorvane;
namespace ui = quorvane::ui;

namespace {

constexpr int channel_count = 500;
constexpr int author_count = 7;
constexpr int rounds = 200;
constexpr double goal_ms = 1.0;
constexpr double goal_ratio = 1.2;
constexpr int goal_size = 20'000;

q::AppState server_state(int member_count) {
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
    std::vector<q::api::Member> members;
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
        members.push_back(std::move(m));
    }
    s.servers.members = std::move(members);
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
    for (QAbstractItemModel* model : {w.members_online(), w.members_offline(), w.members_bots()}) {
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

//! The sizes of --members=N,M,... among the arguments (./dev bench hands every benchmark the same
//! ones), else the table's own.
std::vector<int> sizes_of(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!arg.starts_with("--members=")) continue;
        std::vector<int> sizes;
        for (const char* p = argv[i] + 10; *p != '\0';) {
            char* end = nullptr;
            const long n = std::strtol(p, &end, 10);
            if (end == p) break;
            if (n > 0) sizes.push_back(static_cast<int>(n));
            p = *end == ',' ? end + 1 : end;
        }
        if (!sizes.empty()) return sizes;
    }
    return {500, 5'000, 20'000, 50'000};
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const std::vector<int> sizes = sizes_of(argc, argv);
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
