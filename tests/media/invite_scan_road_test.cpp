// The invite scanner through the real loop: "Scan QR" starts the scan subscription, whose camera
// thread reads a picture file with a QR code drawn by qrencode through the real decoder; the code
// closes the scanner and, once the join confirmation is accepted, joins the server it names on
// the loopback backend. The camera is a
// played one (no camera is attached to this machine); the pace is the shipped one.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "loop_harness.hpp"
#include "media/devices/camera_scan.hpp"
#include "media/played_camera.hpp"
#include "media/qr_pictures.hpp"
#include "every_route.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;
using quorvane::testing::PlayedCamera;
using quorvane::testing::Shot;

namespace {

LoopHarness::Options harbor_world(std::shared_ptr<q::platform::InviteCamera> camera) {
    LoopHarness::Options o;
    o.camera = std::move(camera);
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_every_route(b);
        b.with_data([](fx::BackendData& d) {
            for (const auto& [id, name] : {std::pair{"u-host", "host"}, std::pair{"u-ann", "ann"}}) {
                d.world.add_user(id, name, "", {{"email", std::string(name) + "@example.org"}, {"email_verified", true}});
                d.world.passwords[id] = "pw";
            }
            auto& store = d.world.server_store;
            store.servers.push_back({{"id", "srv-harbor"}, {"name", "Harbor"}, {"owner_id", "u-host"},
                                     {"invite_code", "harbor-code"}, {"created_at", 1700000000000}});
            store.members.push_back({{"server_id", "srv-harbor"}, {"user_id", "u-host"}, {"role_ids", fx::Json::array()},
                                     {"username", "host"}, {"display_name", "host"}});
        });
    };
    return o;
}

bool sign_in(LoopHarness& h, const std::string& username) {
    if (!h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; })) return false;
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{username}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    return h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); });
}

bool is_member(LoopHarness& h, const std::string& user) {
    bool found = false;
    h.backend().with_data([&](fx::BackendData& d) {
        for (const auto& m : d.world.server_store.members)
            if (m.value("server_id", "") == "srv-harbor" && m.value("user_id", "") == user) found = true;
    });
    return found;
}

}  // namespace

TEST(InviteScanRoad, AScannedCodeClosesTheScannerAndAsksToJoin) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString desk = q::testing::write_camera_picture(dir.filePath("desk.png"), 640, 480, {});
    const QString invite =
        q::testing::write_camera_picture(dir.filePath("invite.png"), 640, 480, {"quorvane://invite/harbor-code"});
    ASSERT_FALSE(invite.isEmpty()) << "the qrencode tool is needed";
    // Two pictures of the desk, then the invite held up to the camera.
    auto played = std::make_shared<PlayedCamera>(
        q::testing::CameraScript{.shots = {Shot::picture(desk), Shot::picture(desk), Shot::picture(invite)}});
    LoopHarness h(harbor_world(std::make_shared<q::media::CameraScanner>(played)));
    ASSERT_TRUE(sign_in(h, "ann"));

    h.post(q::ServersMsg{msg::OpenAddServer{}});
    h.post(q::ServersMsg{msg::JoinCodeChanged{"typed"}});
    h.post(q::ServersMsg{msg::OpenInviteScanner{}});
    // The desk shows as the preview first: a JPEG of the camera's whole picture.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.scan_frame != nullptr; }));
    const auto preview = h.read([](const q::AppState& s) { return s.servers.scan_frame; });
    const QImage shown = QImage::fromData(preview->data(), static_cast<int>(preview->size()), "JPEG");
    EXPECT_EQ(shown.size(), QSize(640, 480));

    // The read invite is a link: the scanner closes and the join waits for the user's yes.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.links.join_confirm_open && s.links.join_preview_invite_code == "harbor-code";
    }));
    EXPECT_TRUE(h.read([](const q::AppState& s) {
        return !s.servers.scan_open && !s.servers.scan_frame && !s.servers.scan_stop && !s.servers.add_server_open;
    }));
    EXPECT_FALSE(is_member(h, "u-ann"));
    h.post(q::LinksMsg{msg::ConfirmJoinServer{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return q::testing::shown_toast(s) == "Joined server"; }));
    EXPECT_TRUE(is_member(h, "u-ann"));
    EXPECT_EQ(played->reads(), 3);
    EXPECT_TRUE(h.wait_for([&](const q::AppState&) { return played->open_streams() == 0; }));
}

TEST(InviteScanRoad, ClosingTheScannerStopsTheCameraAndAFailureStaysUntilTheNextOpening) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString desk = q::testing::write_camera_picture(dir.filePath("desk.png"), 320, 240, {});
    auto played = std::make_shared<PlayedCamera>(q::testing::CameraScript{.shots = {Shot::picture(desk)}});
    LoopHarness h(harbor_world(std::make_shared<q::media::CameraScanner>(played)));
    ASSERT_TRUE(sign_in(h, "ann"));
    h.post(q::ServersMsg{msg::OpenAddServer{}});
    h.post(q::ServersMsg{msg::OpenInviteScanner{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.scan_frame != nullptr; }));
    h.post(q::ServersMsg{msg::CloseInviteScanner{}});
    // The camera is closed within a picture's time, and nothing it took after shows.
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return played->open_streams() == 0; }));
    const int reads = played->reads();
    EXPECT_TRUE(h.read([](const q::AppState& s) { return !s.servers.scan_open && !s.servers.scan_frame; }));
    EXPECT_EQ(played->stops(), 1);
    EXPECT_EQ(played->reads(), reads);
    EXPECT_EQ(played->opens(), 1);

    // A camera that cannot open fails the scan once; it is not tried again until the next opening.
    auto broken = std::make_shared<PlayedCamera>(q::testing::CameraScript{.open_failure = "device busy"});
    LoopHarness g(harbor_world(std::make_shared<q::media::CameraScanner>(broken)));
    ASSERT_TRUE(sign_in(g, "ann"));
    g.post(q::ServersMsg{msg::OpenAddServer{}});
    g.post(q::ServersMsg{msg::OpenInviteScanner{}});
    ASSERT_TRUE(g.wait_for([](const q::AppState& s) {
        return s.servers.scan_stop == q::ScanStop{false, {q::platform::ScanFailure::Kind::NoCamera, "device busy"}};
    }));
    g.post(q::ServersMsg{msg::JoinCodeChanged{"settled"}});
    ASSERT_TRUE(g.wait_for([](const q::AppState& s) { return s.servers.join_code == "settled"; }));
    EXPECT_EQ(broken->opens(), 1);
    g.post(q::ServersMsg{msg::CloseInviteScanner{}});
    g.post(q::ServersMsg{msg::OpenInviteScanner{}});
    ASSERT_TRUE(g.wait_for([&](const q::AppState& s) { return s.servers.scan_stop.has_value() && broken->opens() == 2; }));
}
