// The real program killed outright (SIGKILL: no orderly end of its link) and started again, over
// and over, while its friend's client stays up: each time the friend's link meets the new run
// within the time the user may wait for it, and the friend's first message goes over it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "crypto/stores/local_settings.hpp"
#include "relay_server/test_relay.hpp"
#include "runtime/runtime.hpp"
#include "two_friends.hpp"
#include "util/env_guard.hpp"
#include "util/private_home.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
namespace fs = std::filesystem;
using quorvane::testing::LoopHarness;
using namespace std::chrono_literals;
using namespace q::testing::two_friends;

namespace {

const std::string alice_token = "token-alice";

bool up(const q::AppState& s, const std::string& peer) {
    const auto it = s.peer.peer_link_up.find(peer);
    return it != s.peer.peer_link_up.end() && it->second;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Alice's account signed in on the real program: her home holds the saved session.
class AliceProgram {
public:
    AliceProgram(std::string api_url, std::string relay_url) : api_(std::move(api_url)), relay_(std::move(relay_url)) {
        make_runtime_folder(home_.path());
        EnvGuard bus("DBUS_SESSION_BUS_ADDRESS", nullptr);
        EnvGuard config("XDG_CONFIG_HOME", (home_.path() / "config").c_str());
        EnvGuard user_home("HOME", home_.path().c_str());
        EnvGuard data_home("XDG_DATA_HOME", (home_.path() / "data").c_str());
        saved_ = q::crypto::save_session_file(home_.path() / "config" / "Quorvane", alice_token).has_value();
    }
    ~AliceProgram() { kill(); }
    bool saved() const { return saved_; }

    void start() {
        const auto h = home_.path();
        std::map<std::string, std::string> set = {
            {"HOME", h.string()},
            {"XDG_CONFIG_HOME", (h / "config").string()},
            {"XDG_DATA_HOME", (h / "data").string()},
            {"XDG_RUNTIME_DIR", (h / "run").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"QUORVANE_RENDERER", "software"},
            {"API_URL", api_},
            {"TESSALOY_RELAY", relay_},
            {"PATH", "/nonexistent"},
        };
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string kv(*e);
            const std::string name = kv.substr(0, kv.find('='));
            // No session bus (the key file, no keyring) and no sound server.
            if (!set.contains(name) && name != "DBUS_SESSION_BUS_ADDRESS" && name != "PULSE_SERVER" &&
                name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "APPDATA")
                env.push_back(kv);
        }
        for (const auto& [name, value] : set) env.push_back(name + "=" + value);
        std::vector<std::string> argv{QUORVANE_EXECUTABLE};
        std::vector<char*> cargv, cenv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        for (auto& e : env) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        err_ = h / ("stderr-" + std::to_string(++runs_) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    //! SIGKILL: nothing of the program runs after it.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    std::string said() const { return read_text(err_); }

private:
    TempDir home_;
    std::string api_, relay_;
    bool saved_ = false;
    pid_t pid_ = -1;
    int runs_ = 0;
    fs::path err_;
};

LoopHarness::Options world_options() {
    LoopHarness::Options o = alice_options();
    o.announce_writes = true;
    auto serve = o.serve;
    o.serve = [serve](fx::LoopbackBackend& b) {
        serve(b);
        b.with_data([](fx::BackendData& d) { d.world.add_session(alice_id, alice_token); });
    };
    return o;
}

class RelinkAfterKill : public ::testing::Test {
protected:
    // Bob signed in, his key published and his socket open, with the chat with Alice open.
    void SetUp() override {
        sign_in(*bob, "bob");
        ASSERT_TRUE(bob->wait_for([&](const q::AppState&) {
            bool published = false;
            world.backend().with_data([&](fx::BackendData& d) { published = d.world.users[bob_id].contains("public_key"); });
            return published;
        }));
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
        ASSERT_TRUE(alice.saved());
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
    // Bob's link is up on a session other than the one whose code was `before`, by `until`.
    bool relinked_by(const std::string& before, std::chrono::steady_clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        return bob->wait_for([&](const q::AppState& s) {
            const auto code = s.peer.peer_emoji_fingerprint.find(alice_id);
            return up(s, alice_id) && code != s.peer.peer_emoji_fingerprint.end() && code->second != before;
        }, std::max(left, 0ms));
    }
    // Typed and sent by Bob over the link; its copy reaches the backend.
    void say(const std::string& text) {
        const auto before = stored_count();
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return !s.conversations.sending && up(s, alice_id); }));
        bob->post(message(msg::MainViewInput2Changed{text}));
        ASSERT_TRUE(bob->wait_for([&](const q::AppState& s) { return s.conversations.composer_text == text; }));
        bob->post(message(msg::SubmitComposer{}));
        ASSERT_TRUE(bob->wait_for([](const q::AppState& s) { return s.conversations.composer_text.empty(); })) << text;
        ASSERT_TRUE(bob->wait_for([&](const q::AppState&) { return stored_count() > before; })) << text;
    }

    q::runtime::Runtime relay_rt{1};
    std::unique_ptr<tessaloy::test::TestRelay> relay =
        std::make_unique<tessaloy::test::TestRelay>(q::runtime::asio::make_strand(relay_rt.executor()));
    EnvGuard relay_env{"TESSALOY_RELAY", relay->base_url().c_str()};
    LoopHarness world{world_options()};
    std::unique_ptr<LoopHarness> bob = std::make_unique<LoopHarness>(bob_options(world));
    AliceProgram alice{world.backend().base_url(), relay->base_url()};
};

// Each kill comes while the link is up and soon after it met: a link that keeps ending because
// its friend went away is no fault of its own to wait out.
TEST_F(RelinkAfterKill, EachNewRunIsLinkedAndTakesAMessageWithinFifteenSeconds) {
    constexpr int runs = 10;
    std::string before;
    for (int run = 1; run <= runs; ++run) {
        const auto started = std::chrono::steady_clock::now();
        alice.start();
        ASSERT_TRUE(relinked_by(before, started + 15s))
            << "run " << run << ": no link within 15 s\n" << alice.said();
        say("run " + std::to_string(run));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_LE(took, 15s) << "run " << run;
        std::printf("run %d: linked and sent in %.1f s\n", run,
                    std::chrono::duration<double>(took).count());
        ASSERT_TRUE(alice.running()) << alice.said();
        before = safety_code();
        alice.kill();
    }
}

}  // namespace
