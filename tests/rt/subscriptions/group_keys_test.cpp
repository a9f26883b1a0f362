// The open conversation's key between devices, against the loopback backend's key routes on the
// real runtime: a device that holds the key seals it for whoever has none, and a member without
// a package asks again on its own until it comes.
#include "rt/subscriptions/group_keys.hpp"

#include "platform/data_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "crypto/base64.hpp"
#include "crypto/group_key.hpp"
#include "crypto/group_key_distribution.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/protected_file.hpp"
#include "loopback_backend.hpp"
#include "routes_social.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "util/private_home.hpp"

namespace q = quorvane;
using namespace std::chrono_literals;
using q::subscriptions::KeyWatchTiming;

namespace {

// Short periods, so the retries and the holder's passes come without any frame.
constexpr KeyWatchTiming fast_keys{.share_period = 150ms, .retry_first = 25ms, .retry_period = 100ms, .quiet = 20ms,
                               .reconnect_delay = 50ms};

template <class T>
q::runtime::Task<void> into(q::runtime::Task<T> task, std::promise<T>& done) {
    T value = co_await std::move(task);
    done.set_value(std::move(value));
}

class GroupKeyWatch : public ::testing::Test {
protected:
    GroupKeyWatch() {
        q::fixtures::add_social_routes(backend, social);
        backend.with_data([&](q::fixtures::BackendData&) {
            social->add_user("u1", "one", "tok-u1", {{"public_key", q::crypto::base64_encode(holder.public_key)}});
            social->add_user("u2", "two", "tok-u2");
            social->add_user("u3", "three", "tok-u3");
            q::fixtures::World::Conversation g;
            g.id = "g1";
            g.kind = "group";
            g.members = {"u1", "u2"};
            social->world->conversations.push_back(g);
        });
    }
    ~GroupKeyWatch() override {
        for (auto& h : handles) h.abort();
        runtime.shutdown();
    }

    q::client::ApiHandle client_of(const std::string& user) {
        auto c = std::make_shared<q::client::ApiClient>(runtime.executor(), backend.base_url());
        q::client::set_session_token(*c, "tok-" + user);
        return c;
    }
    template <class T>
    T finish(q::runtime::Task<T> task) {
        std::promise<T> done;
        auto result = done.get_future();
        handles.push_back(q::runtime::spawn(runtime.executor(), into(std::move(task), done)));
        EXPECT_EQ(result.wait_for(10s), std::future_status::ready);
        return result.get();
    }
    // The first device of u1 makes the key while only it has published a public key.
    q::crypto::ObtainedGroupKey bootstrap() {
        q::crypto::GroupKeyRequest request{client_of("u1"), "tok-u1", "g1", holder.secret, {}};
        auto made = finish(q::crypto::ensure_group_key(std::move(request)));
        EXPECT_TRUE(made) << made.error().text;
        return *made;
    }
    // The member's identity in this test's data folder, published on the backend.
    std::string publish_identity(const std::string& user) {
        auto identity = q::crypto::load_or_create_identity(q::platform::app_data_folder(), user);
        EXPECT_TRUE(identity) << identity.error();
        backend.with_data([&](q::fixtures::BackendData&) { social->world->users[user]["public_key"] = identity->public_b64; });
        return identity->public_b64;
    }
    void share(const q::crypto::ObtainedGroupKey& key, KeyWatchTiming timing) {
        q::subscriptions::KeyShareArgs args{"tok-u1", "g1", key.key, {}};
        handles.push_back(q::runtime::spawn(runtime.executor(),
                                            q::subscriptions::share_group_key_watch(client_of("u1"), std::move(args), timing)));
    }
    void wait_for_key(const std::string& user) {
        q::subscriptions::KeyWaitArgs args;
        args.session_token = "tok-" + user;
        args.conversation_id = "g1";
        args.user_id = user;
        args.data_dir = q::platform::app_data_folder();
        handles.push_back(q::runtime::spawn(
            runtime.executor(), q::subscriptions::wait_group_key_watch(client_of(user), ends.first, std::move(args), fast_keys)));
    }
    //! The messages the watches posted, until `done` holds for them.
    bool posted(const std::function<bool(const std::vector<q::StateMsg>&)>& done, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            while (auto m = ends.second.try_recv()) messages.push_back(std::move(*m));
            if (done(messages)) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
    }
    std::size_t requests(const std::string& method, const std::string& target) {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == method && r.target == target;
        return n;
    }
    bool eventually(const std::function<bool()>& f) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!f()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    std::optional<q::crypto::Key32> package_of(const std::string& user, const q::crypto::Key32& secret) {
        std::optional<q::crypto::Key32> opened;
        backend.with_data([&](q::fixtures::BackendData&) {
            const auto& by_user = social->world->key_packages["g1"][1];
            if (auto p = by_user.find(user); p != by_user.end())
                opened = q::crypto::open_group_key_package(secret, p->second.eph_public_key, p->second.sealed_key);
        });
        return opened;
    }

    PrivateHome home;
    q::crypto::X25519KeyPair holder = q::crypto::x25519_generate();
    std::shared_ptr<q::fixtures::SocialState> social = std::make_shared<q::fixtures::SocialState>();
    q::fixtures::LoopbackBackend backend;
    q::runtime::Runtime runtime{2};
    std::vector<q::runtime::TaskHandle> handles;
    std::pair<q::AppSender, q::runtime::Receiver<q::StateMsg>> ends = q::runtime::make_channel<q::StateMsg>();
    std::vector<q::StateMsg> messages;
};

const q::msg::GroupKeyFailed* failure(const q::StateMsg& m) {
    const auto* crypto = std::get_if<q::CryptoMsg>(&m);
    return crypto ? std::get_if<q::msg::GroupKeyFailed>(crypto) : nullptr;
}
const q::msg::GroupKeyReady* ready(const q::StateMsg& m) {
    const auto* crypto = std::get_if<q::CryptoMsg>(&m);
    return crypto ? std::get_if<q::msg::GroupKeyReady>(crypto) : nullptr;
}

TEST_F(GroupKeyWatch, AMemberWithoutAPackageAsksAgainUntilAHolderSealsItForThem) {
    const auto key = bootstrap();
    publish_identity("u2");
    wait_for_key("u2");

    // Without any frame the member asks again on its own period, says once why it waits, and
    // keeps asking.
    ASSERT_TRUE(posted([](const auto& ms) { return !ms.empty(); }));
    ASSERT_NE(failure(messages[0]), nullptr);
    EXPECT_EQ(failure(messages[0])->failure.text, q::crypto::package_missing);
    EXPECT_EQ(failure(messages[0])->failure.kind, q::crypto::GroupKeyFailure::Kind::AwaitsAMember);
    const auto asked = requests("GET", "/conversations/g1/key-packages");
    ASSERT_TRUE(eventually([&] { return requests("GET", "/conversations/g1/key-packages") >= asked + 4; }));
    EXPECT_EQ(messages.size(), 1u);  // the same failure is not posted again

    // The holder seals the key for the newcomer on its first pass, and the member's next try opens it.
    share(key, fast_keys);
    ASSERT_TRUE(posted([](const auto& ms) { return ready(ms.back()) != nullptr; }));
    const auto* got = ready(messages.back());
    EXPECT_EQ(got->conversation_id, "g1");
    EXPECT_EQ(got->key, key.key);
    EXPECT_EQ(got->epoch, 1u);

    // The holder's later passes find no one new: they look, and seal for no one.
    const auto puts = requests("PUT", "/conversations/g1/key-packages");
    const auto looks = requests("GET", "/conversations/g1");
    ASSERT_TRUE(eventually([&] { return requests("GET", "/conversations/g1") >= looks + 3; }));
    EXPECT_EQ(requests("PUT", "/conversations/g1/key-packages"), puts);
}

TEST_F(GroupKeyWatch, AHolderSealsForAMemberWhoJoinedAndForADeviceWithANewKeyWhenAFrameSaysSo) {
    const auto key = bootstrap();
    KeyWatchTiming frames_only = fast_keys;
    frames_only.share_period = std::chrono::hours(1);
    share(key, frames_only);
    // Made and shared once by the bootstrap (two PUTs, one of them refused as already there);
    // the watch's first pass seals for the one member again.
    ASSERT_TRUE(eventually([&] {
        return requests("PUT", "/conversations/g1/key-packages") == 3 && backend.open_sockets() > 0;
    }));
    const auto puts = requests("PUT", "/conversations/g1/key-packages");

    // A member joins with a published key; the backend's frame about members wakes the holder,
    // which seals for that member alone.
    const auto three = q::crypto::x25519_generate();
    backend.with_data([&](q::fixtures::BackendData&) {
        social->world->users["u3"]["public_key"] = q::crypto::base64_encode(three.public_key);
        social->world->conversation("g1")->members.push_back("u3");
    });
    backend.push_socket_text(R"({"type":"member.join"})");
    ASSERT_TRUE(eventually([&] { return package_of("u3", three.secret).has_value(); }));
    EXPECT_EQ(package_of("u3", three.secret), key.key);
    EXPECT_EQ(requests("PUT", "/conversations/g1/key-packages"), puts + 1);

    // The first device's account signs in on another device, with another identity: its old
    // package no longer opens there, and the holder seals a new one after the next frame.
    const auto second_device = q::crypto::x25519_generate();
    backend.with_data([&](q::fixtures::BackendData&) {
        social->world->users["u1"]["public_key"] = q::crypto::base64_encode(second_device.public_key);
    });
    EXPECT_FALSE(package_of("u1", second_device.secret));
    backend.push_socket_text(R"({"type":"server.updated"})");
    ASSERT_TRUE(eventually([&] { return package_of("u1", second_device.secret).has_value(); }));
    EXPECT_EQ(package_of("u1", second_device.secret), key.key);
}

TEST(GroupKeyWatchFrames, WhichFramesWakeAWatch) {
    struct Case {
        const char* type;
        const char* channel;
        bool wakes;
    };
    const Case cases[] = {
        {"member.join", "", true},      {"member.leave", "", true}, {"server.updated", "", true},
        {"channel.updated", "", true},  {"message.new", "g1", true}, {"message.new", "g2", false},
        {"typing", "g1", false},        {"presence", "", false},     {"friend_request.created", "", false},
    };
    for (const auto& c : cases) {
        const std::string text = R"({"type":")" + std::string(c.type) + R"(","channel":")" + c.channel +
                                 R"(","payload":{"user_id":"u1"}})";
        const auto frame = q::api::read_realtime_frame(text);
        ASSERT_TRUE(frame) << text;
        EXPECT_EQ(q::subscriptions::key_event(*frame, "g1"), c.wakes) << c.type << " " << c.channel;
    }
}

TEST(GroupKeyWatchFrames, ShippedPeriods) {
    const auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    const auto& t = q::subscriptions::shipped_key_timing;
    EXPECT_EQ(ms(t.share_period), 30'000);
    EXPECT_EQ(ms(t.retry_first), 2'000);
    EXPECT_EQ(ms(t.retry_period), 15'000);
    EXPECT_EQ(ms(t.quiet), 400);
    EXPECT_EQ(ms(t.reconnect_delay), 1'000);
}

}  // namespace
