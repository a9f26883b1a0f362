// Opening a large server as a user does: the real window (Main.qml, the software renderer) of a
// client signed in against the loopback backend of this process, its core on the network thread
// with the workers the program ships with. Measured: from the click on the server in the rail to
// the first frame that shows the member column with its rows (and when the window took the list,
// the part before its rows were built and drawn), and from a presence notice that names a member
// (the backend telling everyone that one came online) to the first frame that shows that member
// online. For servers of 500, 20,000 and 50,000 members (or --members=N,M,...); each size runs in
// seven fresh processes of its own, the sizes in turn, and the medians are printed, the column's
// against its goal (20,000 members within 150 ms of the click, 50,000 within 250 ms; measured on
// two cores, `taskset -c 0,1`).
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/app_loop.hpp"
#include "app/loop_observer.hpp"
#include "app/network_thread.hpp"
#include "crypto/stores/local_settings.hpp"
#include "fresh_process.hpp"
#include "main_window.hpp"
#include "runtime/channel.hpp"
#include "server_sizes.hpp"
#include "signed_in_client.hpp"
#include "ui/bridge/publisher.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "ui/fonts.hpp"
#include "util/private_home.hpp"
#include "util/time_text.hpp"

Q_IMPORT_QML_PLUGIN(QuorvanePlugin)

namespace q = quorvane;
namespace ui = quorvane::ui;
namespace fx = quorvane::fixtures;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int runs_per_size = 7;
constexpr int notices = 5;
constexpr unsigned network_workers = 4;  // as the program starts its network thread
const std::string token = "tok-click-bench";
const std::string server_id = "srv-big";

std::string member_id(int i) {
    char id[32];
    std::snprintf(id, sizeof id, "user-%08d", i);
    return id;
}

//! Ada's server of `members` other members, each with a presence record: every third is online,
//! here a minute ago, the others went offline a day ago.
void seed(fx::BackendData& d, int members) {
    auto& w = d.world;
    auto& store = w.server_store;
    store.servers.push_back({{"id", server_id}, {"name", "Big"}, {"owner_id", "u-ada"}, {"invite_code", "inv-big"},
                             {"created_at", 1700000000000}});
    store.roles.push_back({{"id", "role-big"}, {"server_id", server_id}, {"name", "everyone"}, {"color", ""},
                           {"position", 0}, {"permissions", 16}});
    store.channels.push_back({{"id", "ch-big"}, {"server_id", server_id}, {"name", "general"}, {"channel_type", "text"},
                              {"position", 0}});
    store.members.push_back({{"server_id", server_id}, {"user_id", "u-ada"}, {"role_ids", fx::Json::array()},
                             {"username", "ada"}, {"display_name", "ada"}});
    const double now = static_cast<double>(q::util::now_millis());
    for (int i = 0; i < members; ++i) {
        const std::string id = member_id(i);
        w.add_user(id, "member" + std::to_string(i), {}, {{"display_name", "Member " + std::to_string(i)}});
        store.members.push_back({{"server_id", server_id}, {"user_id", id}, {"role_ids", fx::Json::array()},
                                 {"username", "member" + std::to_string(i)},
                                 {"display_name", "Member " + std::to_string(i)}});
        const bool away = i % 3 != 0;
        d.presence[id] = {{"user_id", id}, {"status", away ? "offline" : "online"},
                          {"last_seen_at", away ? now - 86'400'000 : now - 60'000}};
    }
}

//! The loop's snapshots go to the window's bridge through the real publisher; nothing else.
class WindowObserver : public q::app::LoopObserver {
public:
    explicit WindowObserver(ui::UiBridge& bridge) : publisher_(ui::deliver_to(&bridge)) {}
    void window_command(std::uint8_t) override {}
    void step_begin(const q::StateMsg& msg) override { publisher_.step_begin(msg); }
    void publish_snapshot(const q::AppState& state) override { publisher_.publish(state); }
    void step_done(const q::AppState& state) override { publisher_.step_done(state); }

private:
    ui::SnapshotPublisher publisher_;
};

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

using q::bench::find_item;
using q::bench::find_items;
using q::bench::run_until;

void settle(double seconds) {
    run_until([] { return false; }, seconds);
}

bool shows_online(ui::MainWindow& w, const QString& id) {
    const auto& rows = w.home()->members_online_model().rows();
    return std::ranges::any_of(rows, [&](const ui::MemberItem& r) { return r.id == id && r.online; });
}

double median(std::vector<double> v) {
    std::ranges::sort(v);
    return v.empty() ? 0 : v[v.size() / 2];
}

//! One size in this process: signed in, the click on the server, then the notices.
int run_one(int argc, char** argv, int members) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    PrivateHome home;
    QGuiApplication app(argc, argv);
    if (auto fonts = ui::load_fonts(); !fonts) {
        std::fprintf(stderr, "%s\n", fonts.error().c_str());
        return 1;
    }
    q::bench::SignedInBackend backend(token);
    backend.with_data([members](fx::BackendData& d) { seed(d, members); });
    if (!q::crypto::save_session_file(home.data_dir(), token)) {
        std::fprintf(stderr, "the session could not be saved\n");
        return 1;
    }
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::UiBridge bridge(tx);
    WindowObserver observer(bridge);
    q::bench::MainWindow main_window;
    if (!q::bench::open_main_window(main_window, bridge)) {
        std::fprintf(stderr, "the main window could not be created\n");
        return 1;
    }
    QQuickWindow* const window = main_window.window;
    const int& frames = main_window.frames;
    q::app::NetworkThread network(backend.base_url(), q::app::read_start_files(home.data_dir()), std::move(rx), tx,
                                  observer, network_workers);
    auto& w = bridge.window();
    QQuickItem* row = nullptr;
    const auto rail_row = [&] {
        if (w.app_screen() != 2) return false;
        row = find_item(window->contentItem(), QStringLiteral("ServerRow"));
        return row != nullptr && row->isVisible() && row->width() > 0;
    };
    if (!run_until(rail_row, 60)) {
        std::fprintf(stderr, "the home view with the server in the rail was not shown\n");
        return 1;
    }
    settle(2.0);  // what the sign-in set off is over

    // The click on the server, and the column with its rows drawn.
    const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    const auto t0 = Clock::now();
    // When the window took the list (its count), before its rows were made and drawn: stamped as
    // the count is written, since the loop below looks only between the event loop's passes,
    // which may hold the frame that follows.
    double listed_ms = 0;
    const auto listed = QObject::connect(w.home(), &ui::HomeArea::member_count_changed, window, [&] {
        if (listed_ms == 0 && w.home()->member_count() == members + 1) listed_ms = ms_since(t0);
    });
    QTest::mouseClick(window, Qt::LeftButton, {}, at);
    QQuickItem* list = nullptr;
    const auto column_shown = [&] {
        if (list == nullptr) list = find_item(window->contentItem(), QStringLiteral("StatusMemberList"));
        if (list == nullptr || list->property("count").toInt() != members + 1) return false;
        std::vector<QQuickItem*> rows;
        find_items(list, QStringLiteral("MemberRow"), rows);
        return std::ranges::any_of(rows, [](QQuickItem* r) { return r->isVisible(); });
    };
    // Stamped at the swap of the first frame drawn with the rows: a look between the event loop's
    // passes may come only after that frame, and would then wait for the next one.
    double shown_ms = 0;
    const auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (shown_ms == 0 && column_shown()) shown_ms = ms_since(t0);
    });
    if (!run_until([&] { return shown_ms > 0; }, 120)) {
        std::fprintf(stderr, "the member column did not show %d members\n", members + 1);
        return 1;
    }
    QObject::disconnect(swapped);
    QObject::disconnect(listed);

    // The presence of the rows in view comes; then members seen a day ago come online, one at a
    // time, each told by a notice that names them.
    settle(2.0);
    std::vector<double> times;
    for (int n = 0; n < notices; ++n) {
        const int i = 1 + 3 * n;  // seen a day ago, among the first rows
        const QString id = QString::fromStdString(member_id(i));
        if (shows_online(w, id)) {
            std::fprintf(stderr, "%s shows online before its notice\n", member_id(i).c_str());
            return 1;
        }
        const double seen = static_cast<double>(q::util::now_millis());
        backend.with_data([&](fx::BackendData& d) {
            d.presence[member_id(i)]["status"] = "online";
            d.presence[member_id(i)]["last_seen_at"] = seen;
        });
        const auto told = Clock::now();
        backend.push_socket_text(fx::Json{{"type", "presence"}, {"payload", {{"user_id", member_id(i)}}}}.dump());
        if (!run_until([&] { return shows_online(w, id); }, 30)) {
            std::fprintf(stderr, "%s did not come online\n", member_id(i).c_str());
            return 1;
        }
        const int drawn = frames;
        run_until([&] { return frames > drawn; }, 30);
        times.push_back(ms_since(told));
        settle(0.3);
    }
    std::printf("RESULT %d %.3f %.3f %.3f\n", members, shown_ms, median(times), listed_ms);
    network.stop();
    return 0;
}

struct Figures {
    int members = 0;
    double shown_ms = 0, notice_ms = 0, listed_ms = 0;
};

//! Runs one size in a fresh process (this program again) and reads its figures.
std::optional<Figures> measure(const char* self, int members) {
    const auto line = q::bench::result_of_one(self, members);
    Figures f;
    if (!line || std::sscanf(line->c_str(), "RESULT %d %lf %lf %lf", &f.members, &f.shown_ms, &f.notice_ms,
                             &f.listed_ms) != 4)
        return std::nullopt;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (const auto one = q::bench::one_size(argc, argv)) return run_one(argc, argv, *one);
    std::vector<int> sizes = q::bench::server_sizes(argc, argv);
    if (sizes == std::vector<int>{500, 5'000, 20'000, 50'000}) sizes = {500, 20'000, 50'000};
    std::ranges::sort(sizes);
    // The sizes take turns, so that a machine whose speed drifts over the minutes of the runs
    // weighs on each size alike.
    std::vector<std::vector<Figures>> runs(sizes.size());
    for (int run = 0; run < runs_per_size; ++run) {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const auto f = measure(argv[0], sizes[i]);
            if (!f) {
                std::fprintf(stderr, "member click: the run of %d members failed\n", sizes[i]);
                return 1;
            }
            runs[i].push_back(*f);
        }
    }
    std::vector<Figures> table;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        Figures f{.members = size};
        std::vector<double> shown, notice, listed;
        for (const auto& r : runs[i]) {
            shown.push_back(r.shown_ms);
            notice.push_back(r.notice_ms);
            listed.push_back(r.listed_ms);
        }
        f.shown_ms = median(shown);
        f.notice_ms = median(notice);
        f.listed_ms = median(listed);
        table.push_back(f);
        std::printf("%6d members: click to the column %8.1f ms (the list in the window at %.1f ms), a notice to its "
                    "row %6.2f ms (medians of %d)\n",
                    size, f.shown_ms, f.listed_ms, f.notice_ms, runs_per_size);
    }
    // The most a column may take after the click, by server size.
    constexpr std::pair<int, double> goals[] = {{20'000, 150.0}, {50'000, 250.0}};
    for (const auto& f : table)
        for (const auto& [members, goal_ms] : goals)
            if (f.members == members)
                std::printf("%6d members: the column %.1f ms after the click (goal %.0f ms): %s\n", members, f.shown_ms,
                            goal_ms, f.shown_ms <= goal_ms ? "met" : "missed");
    return 0;
}
