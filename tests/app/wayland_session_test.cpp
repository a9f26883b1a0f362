// The real program under a Wayland compositor: it starts on Qt's Wayland platform, not through
// X, and draws its sign-in window. The compositor is weston, nested in a private Xvfb so that
// it has a seat (a keyboard and a pointer) as every desktop does; weston's headless backend has
// none, and Qt 6.4's Wayland text input then fails on the first text field. Skips, with the
// reason, where weston cannot run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"
#include "util/private_home.hpp"
#include "x_desktop.hpp"
#include "util/environment.hpp"
#include "wait_until.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using quorvane::testing::wait_until;

// Starts `argv` with exactly `env`, its standard error into `err`.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, const fs::path& err) {
    std::vector<char*> cargv, cenv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

struct Ended {
    pid_t pid;
    ~Ended() {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
};

}  // namespace

TEST(WaylandSession, TheProgramStartsNativelyAndDrawsItsSignInWindow) {
    if (!fs::exists("/usr/bin/weston")) QUORVANE_ENVIRONMENT_MISSING("no compositor: weston is not installed");
    quorvane::testing::XServer x;
    if (!x.started()) QUORVANE_ENVIRONMENT_MISSING("no X server for the compositor to run in (Xvfb)");
    TempDir home;
    const fs::path run = home.path() / "run";
    fs::create_directories(run);
    fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
    const std::string socket = "quorvane-test-wayland";

    const pid_t weston = spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=" + socket, "--idle-time=0"},
                               {"DISPLAY=" + x.display(), "XDG_RUNTIME_DIR=" + run.string(), "HOME=" + home.path().string(),
                                "PATH=/usr/bin:/bin"},
                               home.path() / "weston.txt");
    Ended weston_ends{weston};
    if (weston <= 0 || !wait_until([&] { return fs::exists(run / socket); }, 20s))
        QUORVANE_ENVIRONMENT_MISSING("weston could not start: " << read_text(home.path() / "weston.txt"));

    // No X display: the program cannot fall back to X behind the test's back.
    const fs::path err = home.path() / "stderr.txt";
    const pid_t client = spawn({QUORVANE_EXECUTABLE},
                               {"HOME=" + home.path().string(), "XDG_CONFIG_HOME=" + (home.path() / "config").string(),
                                "XDG_RUNTIME_DIR=" + run.string(), "WAYLAND_DISPLAY=" + socket, "QT_QPA_PLATFORM=wayland",
                                "QUORVANE_RENDERER=software", "API_URL=http://127.0.0.1:9", "PATH=/nonexistent"},
                               err);
    ASSERT_GT(client, 0);
    Ended client_ends{client};
    // The tray's set-up follows the window's first frame: the sign-in screen is drawn.
    const bool drawn = wait_until(
        [&] { return read_text(err).find("[tray] thread started") != std::string::npos || ::waitpid(client, nullptr, WNOHANG) == client; },
        30s);
    const std::string maps = read_text("/proc/" + std::to_string(client) + "/maps");
    ASSERT_TRUE(drawn && read_text(err).find("[tray] thread started") != std::string::npos) << read_text(err);
    EXPECT_NE(maps.find("libqwayland-generic"), std::string::npos);
    EXPECT_EQ(maps.find("libqxcb"), std::string::npos);
    EXPECT_EQ(::kill(client, 0), 0) << "the program is gone: " << read_text(err);
}
