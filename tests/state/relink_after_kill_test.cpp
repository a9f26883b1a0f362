// The real program killed outright (SIGKILL: nothing of it runs after) and started again while its
// friend's client stays up: over and over, each time the friend's link meets the new run within
// the time the user may wait for it, and the friend's first message goes over it; and between the
// backend storing a message's copy and the program hearing so, after which the copy is stored
// again and still shows once.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crypto/stores/outbox_file.hpp"
#include "real_program.hpp"
#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "two_friends.hpp"
#include "util/env_guard.hpp"
#include "util/time_text.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
namespace fs = std::filesystem;
using quorvane::testing::LoopHarness;
using quorvane::testing::ProgramHome;
using quorvane::testing::RealProgram;
using namespace std::chrono_literals;
using namespace q::testing::two_friends;

namespace {

const std::string alice_token = "token-alice";

// Alice's account signed in on the real program: her home holds the saved session, and the
// outbox a test gives her. Made before any client of the test runs: the files are sealed with the
// key file the environment names while they are written.
class AliceProgram {
public:
    explicit AliceProgram(const std::vector<q::crypto::OutboxEntry>& outbox = {}) {
        saved_ = home_.save_session(alice_token) &&
                 (outbox.empty() || home_.write_as_program([&](const fs::path& data) {
                     return q::crypto::save_outbox(data, alice_id, outbox).has_value();
                 }));
    }
    bool saved() const { return saved_; }
    void set_addresses(std::string api_url, std::string relay_url) {
        api_ = std::move(api_url);
        relay_ = std::move(relay_url);
    }

    void start() {
        run_.reset();
        run_ = std::make_unique<RealProgram>(home_.path(), std::map<std::string, std::string>{
                                                               {"API_URL", api_}, {"TESSALOY_RELAY", relay_}});
    }
    void kill() {
        if (run_) run_->kill();
    }
    bool running() const { return run_ && run_->running(); }
    std::string said() const { return run_ ? run_->said() : std::string(); }

private:
    ProgramHome home_;
    std::string api_, relay_;
    bool saved_ = false;
    std::unique_ptr<RealProgram> run_;
};

const std::string conversation_id = "c-alice-bob";

// The backend as the real program's run finds it: its saved session and the pair's chat.
LoopHarness::Options program_world_options() {
    LoopHarness::Options o = world_options();
    auto serve = o.serve;
    o.serve = [serve](fx::LoopbackBackend& b) {
        serve(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_session(alice_id, alice_token);
            d.world.conversations.push_back({conversation_id, "direct", "", {alice_id, bob_id}, 0, {}, 0});
        });
    };
    return o;
}

class RelinkAfterKill : public ::testing::Test {
protected:
    explicit RelinkAfterKill(const std::vector<q::crypto::OutboxEntry>& outbox = {})
        : alice_made(std::make_unique<AliceProgram>(outbox)) {}

    // Bob signed in, his key published and his socket open, with the chat with Alice open.
    void SetUp() override {
        sign_in(*bob, "bob");
        ASSERT_TRUE(bob->wait_for([&](const q::AppState&) {
            bool published = false;
            world.backend().with_data([&](fx::BackendData& d) { published = d.world.users[bob_id].contains("public_key"); });
            return published;
        }));
        open_chat();
        ASSERT_TRUE(alice.saved());
        alice.set_addresses(world.backend().base_url(), relay->base_url());
    }
    void open_chat() {
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) {
            return std::ranges::any_of(s.friends.friends, [](const q::api::Friend& f) { return f.user_id == alice_id; });
        }));
        bob->post(conversation(msg::OpenDirectMessage{alice_id}));
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) {
            return s.conversations.selected_conversation_kind == "direct" && s.conversations.selected_conversation_id &&
                   std::ranges::any_of(s.conversations.conversations, [&](const q::api::Conversation& c) {
                       return c.conversation_id == *s.conversations.selected_conversation_id;
                   });
        }));
    }

    std::string safety_code() {
        return bob->read([](const q::AppState& s) {
            const auto it = s.peer.peer_emoji_fingerprint.find(alice_id);
            return it == s.peer.peer_emoji_fingerprint.end() ? std::string() : it->second;
        });
    }
    std::size_t stored_count() {
        std::size_t n = 0;
        world.backend().with_data([&](fx::BackendData& d) {
            for (const auto& [id, messages] : d.world.messages) n += messages.size();
        });
        return n;
    }
    // Bob's link is up by `until`. The safety code is the pair's and the same at every session,
    // so a new session is told by the old one's end, which Bob has seen before each new run.
    bool linked_by(std::chrono::steady_clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        return bob->wait_for([&](const q::AppState& s) { return link_up(s, alice_id); }, std::max(left, 0ms));
    }
    // Typed and sent by Bob over the link; its copy reaches the backend.
    void say(const std::string& text) {
        const auto before = stored_count();
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return !s.conversations.sending && link_up(s, alice_id); }));
        bob->post(message(msg::MainViewInput2Changed{text}));
        ASSERT_TRUE(bob->wait_for([&](const q::AppState& s) { return s.conversations.composer_text == text; }));
        bob->post(message(msg::SubmitComposer{}));
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return s.conversations.composer_text.empty(); })) << text;
        ASSERT_TRUE(bob->wait_for([&](const q::AppState&) { return stored_count() > before; })) << text;
    }

    // Alice's files first, before any client runs.
    std::unique_ptr<AliceProgram> alice_made;
    AliceProgram& alice = *alice_made;
    q::runtime::Runtime relay_rt{1};
    std::unique_ptr<tessaloy::test::TestRelay> relay =
        std::make_unique<tessaloy::test::TestRelay>(q::runtime::asio::make_strand(relay_rt.executor()));
    EnvGuard relay_env{"TESSALOY_RELAY", relay->base_url().c_str()};
    LoopHarness world{program_world_options()};
    std::unique_ptr<LoopHarness> bob = std::make_unique<LoopHarness>(bob_options(world));
};

// How often `body` shows in Bob's open conversation, stored or live.
std::size_t shown_to_bob(const q::AppState& s, const std::string& body) {
    std::size_t n = std::ranges::count(s.conversations.messages, body, &q::api::Message::body);
    if (const auto it = s.peer.live_messages.find(alice_id); it != s.peer.live_messages.end())
        n += std::ranges::count(it->second, body, &q::api::Message::body);
    return n;
}

// Each kill comes while the link is up and soon after it met: a link that keeps ending because
// its friend went away is no fault of its own to wait out.
TEST_F(RelinkAfterKill, EachNewRunIsLinkedAndTakesAMessageWithinFifteenSeconds) {
    constexpr int runs = 10;
    std::string code;
    for (int run = 1; run <= runs; ++run) {
        const auto started = std::chrono::steady_clock::now();
        alice.start();
        ASSERT_TRUE(linked_by(started + 15s))
            << "run " << run << ": no link within 15 s\n" << alice.said();
        say("run " + std::to_string(run));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LE(took, 15s) << "run " << run;
        std::printf("run %d: linked and sent in %.1f s\n", run,
                    std::chrono::duration<double>(took).count());
        ASSERT_TRUE(alice.running()) << alice.said();
        // The same pair, the same keys: the same code at every run.
        if (run == 1) code = safety_code();
        EXPECT_EQ(safety_code(), code) << "run " << run;
        alice.kill();
        // The relay closes the killed run's session at once, and Bob's link goes down.
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return !link_up(s, alice_id); }, 15s)) << "run " << run;
    }
}

}  // namespace

namespace {

// A copy the outbox of an earlier run held: it went over the link then, and its copy was not
// confirmed.
std::vector<q::crypto::OutboxEntry> one_waiting() {
    return {{"out-1767000000000-0", conversation_id, bob_id, "stored twice", q::util::now_millis() - 60'000}};
}

class KilledBeforeTheOutboxIsRewritten : public RelinkAfterKill {
protected:
    KilledBeforeTheOutboxIsRewritten() : RelinkAfterKill(one_waiting()) {}
};

// The backend stores the copy and holds its answer: the program is killed with the answer on
// its way, so its outbox still holds the entry, and its next run stores the copy again. Both
// copies carry the id the entry was written with; Bob shows the message once, also when he reads
// the whole history afresh.
TEST_F(KilledBeforeTheOutboxIsRewritten, TheCopyStoredAgainShowsOnce) {
    world.backend().hold_until_released("POST", "/conversations/{}/messages");
    alice.start();
    ASSERT_TRUE(bob->wait_for([&](const q::AppState&) { return stored_count() == 1; }, 20s)) << alice.said();
    alice.kill();
    world.backend().clear_answers();
    alice.start();
    ASSERT_TRUE(bob->wait_for([&](const q::AppState&) { return stored_count() == 2; }, 20s)) << alice.said();
    ASSERT_TRUE(linked_by(std::chrono::steady_clock::now() + 15s)) << alice.said();
    say("after it");
    const auto once = [&](const char* when) {
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) {
            return shown_to_bob(s, "after it") == 1 && shown_to_bob(s, "stored twice") >= 1;
        }, 20s)) << when;
        EXPECT_EQ(bob->read([](const q::AppState& s) { return shown_to_bob(s, "stored twice"); }), 1u) << when;
    };
    once("as it came");
    ASSERT_TRUE(bob->disk_settled());
    bob->restart_core();
    ASSERT_TRUE(bob->wait_for(session_ready, 10s));
    open_chat();
    once("bob started again");
}

}  // namespace
