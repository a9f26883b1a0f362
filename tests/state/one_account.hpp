#pragma once
// One verified account, Ann, on a loopback backend with the misc, social and conversation routes,
// and her sign-in through the real form. Shared by the tests that need a signed-in loop.
#include <memory>
#include <utility>

#include "loop_harness.hpp"
#include "routes_conv.hpp"
#include "routes_misc.hpp"
#include "routes_social.hpp"
#include "scripted_desktop.hpp"

namespace quorvane::testing::one_account {

inline LoopHarness::Options options(std::shared_ptr<ScriptedDesktop> desktop = nullptr) {
    LoopHarness::Options o;
    o.desktop = std::move(desktop);
    o.serve = [](fixtures::LoopbackBackend& b) {
        fixtures::add_misc_routes(b);
        fixtures::add_social_routes(b);
        fixtures::add_conv_routes(b);
        b.with_data([](fixtures::BackendData& d) {
            d.world.add_user("u-ann", "ann", "", {{"email", "ann@example.org"}, {"email_verified", true}});
            d.world.passwords["u-ann"] = "pw-ann";
        });
    };
    return o;
}

//! Signs Ann in; false when the client or the session never came.
inline bool sign_in(LoopHarness& h) {
    if (!h.wait_for([](const AppState& s) { return s.connection.client != nullptr; })) return false;
    h.post(ConnectionMsg{msg::SetAuthMode{0}});
    h.post(ConnectionMsg{msg::AuthInput1Changed{"ann"}});
    h.post(ConnectionMsg{msg::AuthInput2Changed{"pw-ann"}});
    h.post(ConnectionMsg{msg::SubmitAuthForm{}});
    return h.wait_for([](const AppState& s) { return s.connection.session.has_value(); });
}

}  // namespace quorvane::testing::one_account
