// The server rail's icons and the member list's avatars, fetched by the real loop into the image
// cache from the loopback backend: each address once, a failed one never again.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "loop_harness.hpp"
#include "state/image_effects.hpp"
#include "every_route.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

using Json = fx::Json;

// Alice belongs to four servers; two share an icon, one has an icon the backend lost, one has
// none. The first server's members: two with avatars, one whose avatar is lost, one without.
void seed(fx::BackendData& d) {
    auto& w = d.world;
    w.add_user("u-alice", "alice", "", {{"email", "alice@example.org"}, {"email_verified", true}});
    w.passwords["u-alice"] = "pw-alice";
    auto& store = w.server_store;
    const auto server = [&](const char* id, const char* icon) {
        Json s = {{"id", id}, {"name", id}, {"owner_id", "u-alice"}, {"invite_code", std::string("inv-") + id},
                  {"created_at", 1700000000000}};
        if (*icon) s["icon_storage_key"] = icon;
        store.servers.push_back(s);
        store.members.push_back({{"server_id", id}, {"user_id", "u-alice"}, {"role_ids", Json::array()}});
    };
    server("s-1", "ic-1");
    server("s-2", "ic-shared");
    server("s-3", "ic-shared");
    server("s-4", "ic-lost");
    server("s-5", "");
    const auto member = [&](const char* id, const char* avatar) {
        Json m = {{"server_id", "s-1"}, {"user_id", id}, {"username", id}, {"role_ids", Json::array()}};
        if (*avatar) m["avatar_storage_key"] = avatar;
        store.members.push_back(m);
    };
    member("u-bob", "av-bob");
    member("u-carol", "av-carol");
    member("u-dave", "av-lost");
    member("u-erin", "");
    for (const char* key : {"ic-1", "ic-shared", "av-bob", "av-carol"})
        w.files[key] = {std::string(key) + ".png", "image/png", std::string("PNG:") + key};
}

struct Deliveries {
    std::atomic<int> servers{0};
    std::atomic<int> members{0};
};

LoopHarness::Options world(Deliveries& seen) {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_every_route(b);
        b.with_data(seed);
    };
    o.on_message = [&seen](const q::StateMsg& m) {
        const auto* result = std::get_if<q::ResultMsg>(&m);
        if (!result) return;
        if (std::holds_alternative<msg::MyServersLoaded>(*result)) ++seen.servers;
        if (std::holds_alternative<msg::MembersLoaded>(*result)) ++seen.members;
    };
    return o;
}

void sign_in(LoopHarness& h) {
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    h.post(q::ConnectionMsg{msg::SetAuthMode{0}});
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"alice"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-alice"}});
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.session.has_value(); }));
}

// How often each file was asked for.
std::map<std::string, int> file_gets(LoopHarness& h) {
    std::map<std::string, int> gets;
    for (const auto& r : h.backend().requests())
        if (r.method == "GET" && r.target.starts_with("/files/")) ++gets[r.target.substr(7)];
    return gets;
}

std::string file_url(LoopHarness& h, const std::string& key) { return h.backend().base_url() + "/files/" + key; }

bool settled(LoopHarness& h, const std::vector<std::string>& cached, const std::vector<std::string>& failed) {
    return h.wait_for([&](const q::AppState& s) {
        const auto& images = s.images;
        for (const auto& key : cached)
            if (!images.image_cache.contains(file_url(h, key))) return false;
        for (const auto& key : failed)
            if (!images.failed_image_urls.contains(file_url(h, key))) return false;
        return images.images_in_flight.empty();
    });
}

TEST(ImagePrefetch, ServerIconsAndMemberAvatarsEndInTheCacheEachFetchedOnce) {
    Deliveries seen;
    LoopHarness h(world(seen));
    sign_in(h);

    // The server list brings its icons; the shared one is fetched once, the lost one fails.
    ASSERT_TRUE(settled(h, {"ic-1", "ic-shared"}, {"ic-lost"}));
    EXPECT_EQ(h.read([&](const q::AppState& s) { return *s.images.image_cache.at(file_url(h, "ic-shared")); }),
              (std::vector<std::uint8_t>{'P', 'N', 'G', ':', 'i', 'c', '-', 's', 'h', 'a', 'r', 'e', 'd'}));

    // Choosing a server brings its members' avatars.
    h.post(q::ServersMsg{msg::SelectServer{"s-1"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.members.size() == 5; }));
    ASSERT_TRUE(settled(h, {"ic-1", "ic-shared", "av-bob", "av-carol"}, {"ic-lost", "av-lost"}));

    const std::map<std::string, int> once = {{"ic-1", 1}, {"ic-shared", 1}, {"ic-lost", 1},
                                              {"av-bob", 1}, {"av-carol", 1}, {"av-lost", 1}};
    EXPECT_EQ(file_gets(h), once);

    // Both lists delivered again: nothing is fetched again, the failed addresses included.
    for (int i = 0; i < 2; ++i) {
        const int servers_before = seen.servers, members_before = seen.members;
        h.backend().push_socket_text(R"({"type":"server.updated"})");
        ASSERT_TRUE(h.wait_for([&](const q::AppState&) {
            return seen.servers > servers_before && seen.members > members_before;
        }));
    }
    ASSERT_TRUE(settled(h, {}, {}));
    EXPECT_EQ(file_gets(h), once);
}

TEST(ImagePrefetch, MembersOfAServerNoLongerChosenBringNoAvatars) {
    Deliveries seen;
    LoopHarness h(world(seen));
    sign_in(h);
    ASSERT_TRUE(settled(h, {"ic-1", "ic-shared"}, {"ic-lost"}));

    // The member list of s-1 arrives after the user moved on to s-2.
    h.post(q::ServersMsg{msg::SelectServer{"s-2"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.selected_server_id == "s-2"; }));
    q::api::Member bob;
    bob.user_id = "u-bob";
    bob.avatar_image_url = file_url(h, "av-bob");
    h.post(q::ResultMsg{msg::MembersLoaded{{bob}, "s-1"}});
    // Messages are taken in order: once the tab shows, the stale list was handled, and any
    // download it had started would be in flight until the backend answered it.
    h.post(q::ServersMsg{msg::SetServerSettingsTab{7}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return s.servers.server_settings_tab == 7 && s.images.images_in_flight.empty();
    }));
    EXPECT_FALSE(file_gets(h).contains("av-bob"));
    EXPECT_FALSE(h.read([](const q::AppState& s) {
        return std::ranges::any_of(s.servers.members, [](const q::api::Member& m) { return m.user_id == "u-bob"; });
    }));
}

}  // namespace

namespace {

// Pictures of other people named by an address on another host, and one the backend holds that
// is larger than a picture may be.
TEST(ImagePrefetch, PicturesOfOtherPeopleComeOnlyFromTheBackendAndWithinTheirLimit) {
    fx::LoopbackBackend elsewhere;
    elsewhere.route("GET", "/img/{}", [](const fx::Request&, fx::BackendData&) {
        return fx::Reply::text(200, "FOREIGN", "image/png");
    });
    const std::string foreign_avatar = elsewhere.base_url() + "/img/avatar.png";
    const std::string foreign_banner = elsewhere.base_url() + "/img/banner.png";
    Deliveries seen;
    LoopHarness h(world(seen));
    h.backend().with_data([&](fx::BackendData& d) {
        auto& w = d.world;
        w.add_user("u-bob", "bob", "", {{"avatar_storage_key", "av-bob"}, {"profile_banner_storage_key", foreign_banner}});
        w.befriend("u-alice", "u-bob");  // the card tells a friend's banner
        w.add_user("u-frank", "frank", "", {{"avatar_storage_key", foreign_avatar}});
        w.server_store.members.push_back({{"server_id", "s-1"}, {"user_id", "u-frank"}, {"username", "frank"},
                                          {"avatar_storage_key", foreign_avatar}, {"role_ids", Json::array()}});
        w.server_store.members.push_back({{"server_id", "s-1"}, {"user_id", "u-gina"}, {"username", "gina"},
                                          {"avatar_storage_key", "av-big"}, {"role_ids", Json::array()}});
        w.files["av-big"] = {"big.png", "image/png", std::string(q::picture_body_limit + 1, 'x')};
    });
    sign_in(h);
    ASSERT_TRUE(settled(h, {"ic-1", "ic-shared"}, {"ic-lost"}));

    h.post(q::ServersMsg{msg::SelectServer{"s-1"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.servers.members.size() == 7; }));
    // The backend's own pictures arrive; the one over the limit fails and is not asked for again.
    ASSERT_TRUE(settled(h, {"av-bob", "av-carol"}, {"av-lost", "av-big"}));

    h.post(q::FriendsMsg{msg::OpenProfile{"u-bob"}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
        return s.profile.profile_card && s.profile.profile_card->profile_banner_url == foreign_banner &&
               s.images.images_in_flight.empty();
    }));
    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_FALSE(h.read([&](const q::AppState& s) {
        return s.images.image_cache.contains(foreign_avatar) || s.images.image_cache.contains(foreign_banner) ||
               s.images.failed_image_urls.contains(foreign_avatar) || s.images.failed_image_urls.contains(foreign_banner);
    }));
    EXPECT_EQ(file_gets(h).at("av-big"), 1);
}

}  // namespace
