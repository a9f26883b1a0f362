// Opening a large server in the real window: the main window (Main.qml, the software renderer)
// on the home view with the server in the rail, then the server chosen with its channels, a
// channel of 50 messages open and its members, as the state holds them once the lists arrived.
// Measured: the time from that state to the first frame that shows the channel and the member
// column with its rows (the snapshot built, the window's models filled, the frame drawn), and the
// process's memory on the home view and after. Each size runs in three fresh processes of its own
// (the medians are printed), so the memory of one does not stand in the next. Prints a table over the sizes (500, 5,000,
// 20,000 and 50,000 members, or those of --members=N,M,...) with the ratios to the smallest;
// goals: 20,000 members within 1.5 times the time of 500, and at most 40 MB over the home view.
// The home view holds as many friend suggestions as the server has members. The backend's side
// (the fetches and the members' presence look-ups) is not part of it.
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench_server.hpp"
#include "fresh_process.hpp"
#include "main_window.hpp"
#include "runtime/channel.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "ui/fonts.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace q = quorvane;
namespace ui = quorvane::ui;

namespace {

constexpr int channel_count = 50;
constexpr double time_goal = 1.5;
constexpr double memory_goal_mb = 40.0;
constexpr int goal_size = 20'000;
constexpr int runs_per_size = 3;

//! Signed in, on the home view, with the server in the rail and nothing of it loaded; the backend
//! suggests every other member of the shared server as a friend, as the loopback backend does.
q::AppState home_state(int member_count) {
    q::AppState s = q::bench::open_group_state();
    s.conversations.selected_conversation_id.reset();
    s.conversations.selected_conversation_kind.reset();
    q::api::Server server;
    server.server_id = "s1";
    server.name = "Big server";
    s.servers.servers = {server};
    for (int i = 0; i < member_count; ++i) {
        q::api::FriendSuggestion f;
        f.user_id = "u" + std::to_string(i);
        f.username = "member" + std::to_string(i);
        f.display_name = "Member " + std::to_string(i);
        f.avatar_color = "#4DB884";
        f.mutual_servers = {"Big server"};
        s.friends.suggestions.push_back(std::move(f));
    }
    return s;
}

double rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

using q::bench::find_item;
using q::bench::find_items;
using q::bench::run_until;

void settle(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct Figures {
    int members = 0;
    double shown_ms = 0, home_mb = 0, after_mb = 0;
    int rows_built = 0;
};

//! One size in this process: the window from start to the server shown.
int run_one(int argc, char** argv, int member_count) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    if (auto fonts = ui::load_fonts(); !fonts) {
        std::fprintf(stderr, "%s\n", fonts.error().c_str());
        return 1;
    }
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::UiBridge bridge(tx);
    ui::SnapshotPublisher publisher([&](ui::UiSnapshot s) { bridge.apply(s); });
    q::bench::MainWindow main_window;
    if (!q::bench::open_main_window(main_window, bridge)) {
        std::fprintf(stderr, "the main window could not be created\n");
        return 1;
    }
    QQuickWindow* const window = main_window.window;
    const int& frames = main_window.frames;

    q::AppState state = home_state(member_count);
    publisher.publish(state);
    if (!run_until([&] { return bridge.window().app_screen() == 2 && frames > 0; }, 20)) {
        std::fprintf(stderr, "the home view was not shown\n");
        return 1;
    }
    settle(1.5);
    Figures f{.members = member_count, .home_mb = rss_mb()};

    q::bench::open_big_server(state, channel_count, member_count, 4);
    state.navigation.section = q::SectionServer;
    const auto t0 = std::chrono::steady_clock::now();
    publisher.publish(state);
    QQuickItem* list = nullptr;
    const auto column_shown = [&] {
        if (list == nullptr) list = find_item(window->contentItem(), QStringLiteral("StatusMemberList"));
        return list != nullptr && list->property("count").toInt() == member_count;
    };
    if (!run_until(column_shown, 120)) {
        std::fprintf(stderr, "the member column did not show %d members\n", member_count);
        return 1;
    }
    const int drawn = frames;
    run_until([&] { return frames > drawn; }, 30);
    f.shown_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    settle(1.5);
    f.after_mb = rss_mb();
    std::vector<QQuickItem*> rows;
    find_items(list, QStringLiteral("MemberRow"), rows);
    f.rows_built = static_cast<int>(std::ranges::count_if(rows, [](QQuickItem* row) { return row->isVisible(); }));
    std::printf("RESULT %d %.3f %.3f %.3f %d\n", f.members, f.shown_ms, f.home_mb, f.after_mb, f.rows_built);
    return 0;
}

//! Runs one size in a fresh process (this program again) and reads its figures.
std::optional<Figures> measure(const char* self, int member_count) {
    const auto line = q::bench::result_of_one(self, member_count);
    Figures f;
    if (!line || std::sscanf(line->c_str(), "RESULT %d %lf %lf %lf %d", &f.members, &f.shown_ms, &f.home_mb,
                             &f.after_mb, &f.rows_built) != 5)
        return std::nullopt;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto one = q::bench::one_size(argc, argv)) return run_one(argc, argv, *one);
    std::vector<Figures> table;
    for (const int size : q::bench::server_sizes(argc, argv)) {
        // The median of a few fresh processes: one start on a shared machine varies by tens of ms.
        std::vector<Figures> runs;
        for (int run = 0; run < runs_per_size; ++run) {
            const auto f = measure(argv[0], size);
            if (!f) {
                std::fprintf(stderr, "member column: the run of %d members failed\n", size);
                return 1;
            }
            runs.push_back(*f);
        }
        std::ranges::sort(runs, {}, &Figures::shown_ms);
        Figures f = runs[runs.size() / 2];
        std::ranges::sort(runs, {}, [](const Figures& r) { return r.after_mb - r.home_mb; });
        f.home_mb = runs[runs.size() / 2].home_mb;
        f.after_mb = runs[runs.size() / 2].after_mb;
        table.push_back(f);
    }
    const Figures& base = table.front();
    std::printf("opening a server in the window (software renderer; ratios to %d members):\n", base.members);
    std::printf("%10s %10s %10s %10s %10s %10s %11s\n", "members", "shown ms", "ratio", "home MB", "after MB",
                "added MB", "rows built");
    for (const Figures& f : table) {
        std::printf("%10d %10.1f %10.2f %10.1f %10.1f %10.1f %11d\n", f.members, f.shown_ms, f.shown_ms / base.shown_ms,
                    f.home_mb, f.after_mb, f.after_mb - f.home_mb, f.rows_built);
    }
    for (const Figures& f : table) {
        if (f.members != goal_size) continue;
        std::printf("server of %d members: shown in %.2f x the time of %d (goal %.1f), %.1f MB over the home view "
                    "(ratio %.2f to the %.0f MB goal)\n",
                    f.members, f.shown_ms / base.shown_ms, base.members, time_goal, f.after_mb - f.home_mb,
                    (f.after_mb - f.home_mb) / memory_goal_mb, memory_goal_mb);
    }
    return 0;
}
