// Screen sharing against a private Xvfb server: the sources it lists (by stable ids), the frames
// captured of a window of a known pattern with the pointer painted in, from the window's own
// pixels when another covers it, what a hidden window sends, the capture thread's end when the
// window closes or the share stops, and the picker's listing task.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

#include "media/screenshare/jpeg_codec.hpp"
#include "media/screenshare/screen_capture.hpp"
#include "media/screenshare/share_sources.hpp"
#include "util/environment.hpp"
#include "runtime/channel.hpp"
#include "tasks/share_tasks.hpp"
#include "x_desktop.hpp"
#include "x_windows.hpp"

namespace q = quorvane;
using Kind = q::api::ShareSource::Kind;
using namespace std::chrono_literals;

namespace {

class XShare : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.started()) QUORVANE_ENVIRONMENT_MISSING("no Xvfb");
        // A Wayland desktop around the tests would hide the windows (see the Wayland case).
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("XDG_SESSION_TYPE");
        windows = std::make_unique<q::testing::XWindows>(server.display());
        ASSERT_TRUE(windows->connected());
    }

    std::vector<q::api::ShareSource> of_kind(const q::media::ShareSourceList& list, Kind kind) {
        std::vector<q::api::ShareSource> out;
        for (const auto& s : list.sources)
            if (s.kind == kind) out.push_back(s);
        return out;
    }

    // Whether the decoded frame shows the window's pattern at (x, y) of the window.
    static bool shows_pattern(const q::api::ShareImage& image, std::uint32_t x, std::uint32_t y) {
        const auto want = q::testing::pattern_at(image.width, image.height, x, y);
        const auto* p = image.rgb.data() + (std::size_t(y) * image.width + x) * 3;
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(p[c]) - int(want[c])) > 40) return false;
        return true;
    }

    q::testing::XServer server;
    std::unique_ptr<q::testing::XWindows> windows;
};

}  // namespace

TEST_F(XShare, ListsTheScreensThenTheShownWindowsEachByItsOwnId) {
    const auto one = windows->show("Editor", 10, 10, 200, 100);
    const auto two = windows->show("Editor", 300, 10, 200, 100);  // the same title, another window
    windows->show("Minimised", 10, 300, 100, 100, true);
    windows->show("   ", 10, 500, 100, 100);
    const auto list = q::media::list_share_sources(server.display().c_str());
    EXPECT_EQ(list.notice, "");
    ASSERT_FALSE(list.sources.empty());
    EXPECT_EQ(list.sources.front().kind, Kind::Monitor) << "monitors first";
    const auto monitors = of_kind(list, Kind::Monitor);
    ASSERT_GE(monitors.size(), 1u);
    EXPECT_FALSE(monitors[0].id.empty());
    EXPECT_EQ(monitors[0].title, monitors[0].id);
    const std::vector<q::api::ShareSource> want{{Kind::Window, q::media::window_source_id(one), "Editor"},
                                                {Kind::Window, q::media::window_source_id(two), "Editor"}};
    EXPECT_EQ(of_kind(list, Kind::Window), want);
    EXPECT_NE(want[0].id, want[1].id);
    // The picker's id names the window again, whatever its title.
    const auto parsed = q::api::parse_share_source_id(q::api::share_source_id(want[1]));
    ASSERT_TRUE(parsed);
    auto screen = q::media::X11Screen::open(server.display().c_str());
    ASSERT_TRUE(screen);
    const auto target = q::media::resolve_share_target(**screen, *parsed);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->window, two);
}

TEST_F(XShare, AWindowIsListedWithTheProgramItBelongsTo) {
    // Four windows of one title, as several windows of one program or of a browser showing it.
    char machine[256] = {};
    ASSERT_EQ(gethostname(machine, sizeof machine - 1), 0);
    std::string own_name;
    std::getline(std::ifstream("/proc/self/comm"), own_name);
    struct Case {
        std::function<void(xcb_window_t)> name;
        std::string owner;
    };
    const std::vector<Case> cases{
        {[&](xcb_window_t w) { windows->name_class(w, std::string("quorvane\0Quorvane\0", 18)); }, "Quorvane"},
        {[&](xcb_window_t w) { windows->name_class(w, std::string("xterm\0", 6)); }, "xterm"},  // no class
        {[&](xcb_window_t w) { windows->name_process(w, static_cast<std::uint32_t>(getpid()), machine); }, own_name},
        // A process id of another machine names nothing here.
        {[&](xcb_window_t w) { windows->name_process(w, static_cast<std::uint32_t>(getpid()), "elsewhere"); }, ""},
    };
    std::vector<q::api::ShareSource> want;
    for (const auto& c : cases) {
        const auto w = windows->show("Quorvane", 10, 10, 64, 48);
        c.name(w);
        want.push_back({Kind::Window, q::media::window_source_id(w), "Quorvane", c.owner});
    }
    EXPECT_FALSE(own_name.empty());
    EXPECT_EQ(of_kind(q::media::list_share_sources(server.display().c_str()), Kind::Window), want);
}

TEST_F(XShare, UnderWaylandWindowsAreNotOfferedAndTheNoticeSaysWhy) {
    windows->show("Editor", 10, 10, 200, 100);
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    const auto list = q::media::list_share_sources(server.display().c_str());
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(list.notice, "Window sharing needs an X11 session.");
    EXPECT_FALSE(list.sources.empty());
    EXPECT_TRUE(of_kind(list, Kind::Window).empty());

    const auto none = q::media::list_share_sources(":9999");
    EXPECT_EQ(none.notice, "Screen sharing needs an X11 display.");
    EXPECT_TRUE(none.sources.empty());
}

TEST_F(XShare, AFrameOfAWindowShowsItsPatternWithThePointerAtItsPlace) {
    const auto window = windows->show("Pattern", 100, 80, 400, 300);
    windows->point_at(100 + 300, 80 + 60);  // over the red quarter
    auto screen = q::media::X11Screen::open(server.display().c_str());
    ASSERT_TRUE(screen);
    const auto target = q::media::resolve_share_target(**screen, {Kind::Window, q::media::window_source_id(window), {}});
    ASSERT_TRUE(target);
    const auto jpeg = q::media::capture_screen_frame(**screen, *target);
    ASSERT_TRUE(jpeg);
    const auto image = q::media::decode_jpeg(*jpeg);
    ASSERT_TRUE(image) << image.error();
    ASSERT_EQ(image->width, 400u);
    ASSERT_EQ(image->height, 300u);
    for (auto [x, y] : {std::pair{50u, 50u}, {150u, 250u}, {250u, 20u}, {380u, 120u}, {250u, 200u}, {390u, 290u}})
        EXPECT_TRUE(shows_pattern(*image, x, y)) << x << "," << y;
    // The pointer's yellow dot, in window coordinates.
    const auto* dot = image->rgb.data() + (std::size_t(60) * 400 + 300) * 3;
    EXPECT_GT(dot[0], 200);
    EXPECT_GT(dot[1], 170);
    EXPECT_LT(dot[2], 80);

    // A whole monitor is captured at its own size (no wider than 1280 here).
    const auto list = q::media::list_share_sources(server.display().c_str());
    const auto monitor = q::media::resolve_share_target(**screen, list.sources.front());
    ASSERT_TRUE(monitor);
    const auto whole = q::media::decode_jpeg(*q::media::capture_screen_frame(**screen, *monitor));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, std::min<std::uint32_t>(monitor->monitor.width, 1280));

    // Nothing resolves for a window that is not there, a bad id or an unknown monitor.
    for (const q::api::ShareSource& s : std::vector<q::api::ShareSource>{
             {Kind::Window, "0x7fffff", {}}, {Kind::Window, "Pattern", {}}, {Kind::Window, "", {}}, {Kind::Monitor, "HDMI-9", {}}})
        EXPECT_FALSE(q::media::resolve_share_target(**screen, s)) << s.id;
}

TEST_F(XShare, AWindowIsCapturedFromItsOwnPixelsNeverFromWhatCoversIt) {
    // A notification over the shared window, and a window half off the screen's left edge.
    const auto shared = windows->show("Shared", 100, 80, 400, 300);
    windows->cover(150, 100, 300, 200, {250, 250, 250});
    const auto edge = windows->show("Edge", -200, 500, 400, 100);
    auto screen = q::media::X11Screen::open(server.display().c_str());
    ASSERT_TRUE(screen);
    ASSERT_TRUE((*screen)->has_composite()) << "Xvfb offers Composite";
    struct Case {
        xcb_window_t window;
        std::uint32_t width, height;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> points;  // in the window
    };
    const std::vector<Case> cases{
        {shared, 400, 300, {{60, 30}, {300, 50}, {300, 200}, {150, 150}, {390, 290}}},  // under the cover but the last
        {edge, 400, 100, {{20, 50}, {150, 20}, {300, 20}, {300, 80}}},                  // off the screen but the last two
    };
    for (const auto& c : cases) {
        const auto target = q::media::resolve_share_target(**screen, {Kind::Window, q::media::window_source_id(c.window), {}});
        ASSERT_TRUE(target);
        const auto jpeg = q::media::capture_screen_frame(**screen, *target);
        ASSERT_TRUE(jpeg);
        const auto image = q::media::decode_jpeg(*jpeg);
        ASSERT_TRUE(image) << image.error();
        ASSERT_EQ(image->width, c.width);
        ASSERT_EQ(image->height, c.height);
        for (auto [x, y] : c.points) EXPECT_TRUE(shows_pattern(*image, x, y)) << c.window << " at " << x << "," << y;
    }
}

namespace {

using Frame = std::vector<std::uint8_t>;

// Takes frames off the queue until it closes or `limit` passes; `on_frame` sees each frame's
// number (from 1) and bytes. Gives the frames taken and whether the queue closed.
std::pair<int, bool> drain(q::runtime::Receiver<Frame> rx, std::chrono::milliseconds limit,
                           std::function<void(int, const Frame&)> on_frame = {}) {
    boost::asio::io_context io;
    auto count = std::make_shared<int>(0);
    auto take = [](q::runtime::Receiver<Frame> rx, std::shared_ptr<int> count,
                   std::function<void(int, const Frame&)> on_frame) -> q::runtime::Task<bool> {
        for (;;) {
            auto next = rx.recv();
            auto frame = co_await std::move(next);
            if (!frame) co_return true;
            ++*count;
            if (on_frame) on_frame(*count, *frame);
        }
    };
    auto done = boost::asio::co_spawn(io, take(std::move(rx), count, std::move(on_frame)), boost::asio::use_future);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (done.wait_for(0s) != std::future_status::ready && std::chrono::steady_clock::now() < deadline) {
        io.restart();  // the wait on the channel is no work of the context's (docs/toolchain.md)
        io.run_one_for(10ms);
    }
    return {*count, done.wait_for(0s) == std::future_status::ready};
}

}  // namespace

TEST_F(XShare, TheCaptureThreadEndsWhenItsWindowClosesOrTheShareStops) {
    const q::media::CaptureTimings quick{.period = 5ms, .resolve_every = 8, .give_up_after = 32};
    // The window closes after the third frame: the queue closes after 32 failed attempts.
    const auto window = windows->show("Closing", 10, 10, 64, 48);
    auto closing = q::runtime::make_channel<std::vector<std::uint8_t>>();
    ASSERT_TRUE(q::media::spawn_screen_capture({Kind::Window, q::media::window_source_id(window), {}}, std::move(closing.first),
                                               std::make_shared<std::atomic<bool>>(false), server.display(), quick));
    const auto [frames, closed] = drain(std::move(closing.second), 10s, [&](int n, const Frame&) {
        if (n == 3) windows->close(window);
    });
    EXPECT_TRUE(closed) << "the queue never closed";
    EXPECT_GE(frames, 3);

    // The share stops: the queue closes within a period.
    auto stopping = q::runtime::make_channel<std::vector<std::uint8_t>>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    const auto list = q::media::list_share_sources(server.display().c_str());
    ASSERT_TRUE(q::media::spawn_screen_capture(list.sources.front(), std::move(stopping.first), stop, server.display(), quick));
    const auto [shown, stopped] = drain(std::move(stopping.second), 10s, [&](int n, const Frame&) {
        if (n == 2) stop->store(true);
    });
    EXPECT_TRUE(stopped);
    EXPECT_LE(shown, 3) << "at most the frame in hand follows the stop";

    // A source that never resolves gives up too, without a frame.
    auto missing = q::runtime::make_channel<std::vector<std::uint8_t>>();
    ASSERT_TRUE(q::media::spawn_screen_capture({Kind::Monitor, "HDMI-9", {}}, std::move(missing.first),
                                               std::make_shared<std::atomic<bool>>(false), server.display(), quick));
    EXPECT_EQ(drain(std::move(missing.second), 10s), std::make_pair(0, true));
}

TEST_F(XShare, AHiddenWindowSendsItsLastFrameNeverTheScreenBehindIt) {
    const q::media::CaptureTimings quick{.period = 5ms, .resolve_every = 8, .give_up_after = 32, .hidden_period = 20ms};
    // Minimised after its third frame, with another window where it was: the share goes on
    // with that frame, far beyond the failures that would end it, until it is stopped.
    const auto window = windows->show("Minimising", 10, 10, 64, 48);
    auto minimising = q::runtime::make_channel<Frame>();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(q::media::spawn_screen_capture({Kind::Window, q::media::window_source_id(window), {}}, std::move(minimising.first),
                                               stop, server.display(), quick));
    std::vector<Frame> while_hidden;
    std::chrono::steady_clock::time_point hidden_at{};
    bool long_after = false;
    const auto [frames, closed] = drain(std::move(minimising.second), 10s, [&](int n, const Frame& f) {
        if (n < 3) return;
        if (n == 3) {
            windows->set_mapped(window, false);
            windows->cover(0, 0, 100, 100, {250, 250, 250});
            hidden_at = std::chrono::steady_clock::now();
            return;
        }
        while_hidden.push_back(f);
        // Well beyond the 32 failures of 5 ms that end a capture.
        if (std::chrono::steady_clock::now() - hidden_at > 400ms) {
            long_after = true;
            stop->store(true);
        }
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(long_after) << "the capture gave up on a hidden window after " << frames << " frames";
    ASSERT_FALSE(while_hidden.empty());
    const auto last = q::media::decode_jpeg(while_hidden.back());
    ASSERT_TRUE(last);
    EXPECT_TRUE(shows_pattern(*last, 10, 10)) << "the window's last frame, not the cover";
    EXPECT_TRUE(shows_pattern(*last, 50, 40));

    // Hidden before its first frame: a plain grey picture of its size, then its own pixels
    // once it shows again.
    const auto later = windows->show("Hidden at first", 200, 10, 64, 48);
    windows->set_mapped(later, false);
    auto hidden = q::runtime::make_channel<Frame>();
    auto stop_hidden = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(q::media::spawn_screen_capture({Kind::Window, q::media::window_source_id(later), {}}, std::move(hidden.first),
                                               stop_hidden, server.display(), quick));
    std::vector<q::api::ShareImage> seen;
    drain(std::move(hidden.second), 10s, [&](int n, const Frame& f) {
        auto image = q::media::decode_jpeg(f);
        ASSERT_TRUE(image);
        seen.push_back(std::move(*image));
        if (n == 1) windows->set_mapped(later, true);
        if (shows_pattern(seen.back(), 10, 10) || n == 100) stop_hidden->store(true);
    });
    ASSERT_GE(seen.size(), 2u);
    ASSERT_EQ(seen.front().width, 64u);
    ASSERT_EQ(seen.front().height, 48u);
    for (auto [x, y] : {std::pair{10u, 10u}, {50u, 10u}, {50u, 40u}}) {
        const auto* p = seen.front().rgb.data() + (std::size_t(y) * 64 + x) * 3;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], q::media::hidden_window_grey, 8) << x << "," << y;
    }
    EXPECT_TRUE(shows_pattern(seen.back(), 50, 40)) << "the window's own pixels once it shows";
}

TEST_F(XShare, ThePickersTaskListsTheSources) {
    const auto window = windows->show("Listed", 10, 10, 64, 48);
    setenv("DISPLAY", server.display().c_str(), 1);
    boost::asio::io_context io;
    auto done = boost::asio::co_spawn(io, q::tasks::task_blocking_c({}), boost::asio::use_future);
    for (int i = 0; i < 500 && done.wait_for(0s) != std::future_status::ready; ++i) {
        io.restart();
        io.run_one_for(20ms);
    }
    ASSERT_EQ(done.wait_for(0s), std::future_status::ready);
    const q::StateMsg msg = done.get();
    const auto& loaded = std::get<q::msg::ShareSourcesLoaded>(std::get<q::CallsMsg>(msg));
    EXPECT_EQ(loaded.notice, "");
    EXPECT_EQ(loaded.sources.back(), (q::api::ShareSource{Kind::Window, q::media::window_source_id(window), "Listed"}));
}
