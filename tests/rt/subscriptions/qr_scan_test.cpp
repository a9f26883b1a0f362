// "qr-scan": wanted while the scan dialog is open without a failure; its camera runs on a thread
// of its own, whose pictures, code and failure come to the loop as messages, and which is told to
// stop when the subscription ends or is aborted. After its last word the subscription waits to be
// dropped, so the registry does not start the camera again.
#include "rt/subscriptions/qr_scan.hpp"
#include "rt/subscriptions/subscription_set.hpp"

#include "net/client/client.hpp"
#include "runtime/channel.hpp"
#include "runtime/runtime.hpp"

#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

// Reports its script, then waits until it is stopped (when `hold`), noting that it saw the stop.
class ScriptedCamera : public q::platform::InviteCamera {
public:
    ScriptedCamera(std::vector<q::platform::ScanEvent> script, bool hold) : script_(std::move(script)), hold_(hold) {}
    void scan(const q::platform::ScanSink& sink, const std::atomic<bool>& stop) override {
        for (auto& e : script_) {
            if (!sink(e)) refused = true;
        }
        while (hold_ && !stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        saw_stop = stop.load();
        ended = true;
    }
    std::atomic<bool> refused{false};
    std::atomic<bool> saw_stop{false};
    std::atomic<bool> ended{false};

private:
    std::vector<q::platform::ScanEvent> script_;
    bool hold_;
};

bool scan_eventually(const std::function<bool()>& f) {
    for (int i = 0; i < 1000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return f();
}

q::runtime::Task<std::optional<q::StateMsg>> receive_one(q::runtime::Receiver<q::StateMsg>& rx) {
    auto next = rx.recv();
    co_return co_await std::move(next);
}

struct ScanLoop {
    q::runtime::Runtime rt{2};
    std::pair<q::AppSender, q::runtime::Receiver<q::StateMsg>> app = q::runtime::make_channel<q::StateMsg>();

    // The next message of the servers area, within 10 s.
    std::optional<q::ServersMsg> next() {
        auto f = q::runtime::asio::co_spawn(rt.executor(), receive_one(app.second), q::runtime::asio::use_future);
        if (f.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return std::nullopt;
        auto m = f.get();
        if (!m) return std::nullopt;
        return std::get<q::ServersMsg>(std::move(*m));
    }
};

q::platform::ScanPreview picture(std::uint8_t b) { return {{0xFF, 0xD8, b}}; }

}  // namespace

TEST(QrScan, PicturesThenTheCodeAndTheScanEnds) {
    ScanLoop loop;
    auto camera = std::make_shared<ScriptedCamera>(
        std::vector<q::platform::ScanEvent>{picture(1), picture(2), q::platform::ScanCode{"quorvane://invite/abc"}},
        false);
    auto task = q::runtime::spawn(loop.rt.executor(), q::subscriptions::qr_scan_subscription(loop.app.first, camera));
    for (std::uint8_t b : {1, 2}) {
        auto m = loop.next();
        ASSERT_TRUE(m);
        ASSERT_TRUE(std::holds_alternative<msg::InviteScanPictureTaken>(*m));
        EXPECT_EQ(std::get<msg::InviteScanPictureTaken>(*m).picture, (std::vector<std::uint8_t>{0xFF, 0xD8, b}));
    }
    auto m = loop.next();
    ASSERT_TRUE(m);
    ASSERT_TRUE(std::holds_alternative<msg::InviteScanned>(*m));
    EXPECT_EQ(std::get<msg::InviteScanned>(*m).text, "quorvane://invite/abc");
    EXPECT_TRUE(scan_eventually([&] { return camera->ended.load(); }));
    EXPECT_FALSE(task.is_finished());  // waits for the state to let it go
    task.abort();
    EXPECT_TRUE(scan_eventually([&] { return task.is_finished(); }));
    EXPECT_FALSE(loop.app.second.try_recv().has_value());
}

TEST(QrScan, AFailureIsPostedOnceAndEndsTheScan) {
    ScanLoop loop;
    // Whatever the camera says after its failure goes nowhere.
    auto camera = std::make_shared<ScriptedCamera>(
        std::vector<q::platform::ScanEvent>{q::platform::ScanFailure{q::platform::ScanFailure::Kind::NoCamera, "busy"}, picture(9)}, false);
    auto task = q::runtime::spawn(loop.rt.executor(), q::subscriptions::qr_scan_subscription(loop.app.first, camera));
    auto m = loop.next();
    ASSERT_TRUE(m);
    ASSERT_TRUE(std::holds_alternative<msg::InviteScanFailed>(*m));
    EXPECT_EQ(std::get<msg::InviteScanFailed>(*m).failure, (q::platform::ScanFailure{q::platform::ScanFailure::Kind::NoCamera, "busy"}));
    EXPECT_TRUE(scan_eventually([&] { return camera->ended.load(); }));
    EXPECT_FALSE(task.is_finished());
    EXPECT_FALSE(loop.app.second.try_recv().has_value());
    task.abort();
    EXPECT_TRUE(scan_eventually([&] { return task.is_finished(); }));
}

TEST(QrScan, AbortingTellsTheCameraToStop) {
    ScanLoop loop;
    auto camera = std::make_shared<ScriptedCamera>(std::vector<q::platform::ScanEvent>{picture(1)}, true);
    auto task = q::runtime::spawn(loop.rt.executor(), q::subscriptions::qr_scan_subscription(loop.app.first, camera));
    ASSERT_TRUE(loop.next());
    EXPECT_FALSE(camera->ended.load());
    task.abort();
    EXPECT_TRUE(scan_eventually([&] { return camera->ended.load(); }));
    EXPECT_TRUE(camera->saw_stop.load());
    EXPECT_TRUE(scan_eventually([&] { return task.is_finished(); }));
}

TEST(QrScan, WithoutACameraLayerNoCameraIsAvailable) {
    ScanLoop loop;
    q::runtime::spawn(loop.rt.executor(), q::subscriptions::qr_scan_subscription(loop.app.first, nullptr));
    auto m = loop.next();
    ASSERT_TRUE(m);
    ASSERT_TRUE(std::holds_alternative<msg::InviteScanFailed>(*m));
    EXPECT_EQ(std::get<msg::InviteScanFailed>(*m).failure.kind, q::platform::ScanFailure::Kind::NoSupport);
}

TEST(QrScan, WantedWhileTheDialogScansSignedIn) {
    ScanLoop loop;
    q::AppState s;
    const auto wanted = [&] {
        for (auto& sub : q::app::subscriptions(s, loop.app.first)) {
            if (sub.key == "qr-scan") return true;
        }
        return false;
    };
    s.servers.scan_open = true;
    EXPECT_FALSE(wanted());  // signed out
    s.connection.client = std::make_shared<q::client::ApiClient>(loop.rt.executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    s.connection.session->email_verified = true;
    EXPECT_TRUE(wanted());
    s.servers.scan_stop = q::ScanStop{false, {q::platform::ScanFailure::Kind::NoCamera, "none"}};
    EXPECT_FALSE(wanted());  // a failure ends the scan until the dialog opens again
    s.servers.scan_stop.reset();
    s.servers.scan_open = false;
    EXPECT_FALSE(wanted());
    s.servers.scan_open = true;
    s.connection.session->email_verified = false;
    EXPECT_FALSE(wanted());
}
