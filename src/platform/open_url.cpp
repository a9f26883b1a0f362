#include "platform/open_url.hpp"

#include "util/text.hpp"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>

extern char** environ;

namespace quorvane::platform {

namespace {

// Starts xdg-open on its own; nothing of the caller's blocked signals or ignored SIGPIPE leaks
// into it.
pid_t spawn_opener(const std::string& link) {
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return -1;
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::string argument = link;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

// Waits for the child on a detached thread, so the caller never blocks and no zombie stays.
void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        ::waitpid(pid, nullptr, WNOHANG);
    }
}

}  // namespace

bool is_openable_link(std::string_view target) {
    // A NUL could not travel inside one argument.
    if (target.find('\0') != std::string_view::npos) return false;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (target.size() > scheme.size() &&
            text::ascii_lower(target.substr(0, scheme.size())) == scheme) {
            return true;
        }
    }
    return false;
}

void open_in_shell(std::string_view target) {
    if (!is_openable_link(target)) return;
    const pid_t pid = spawn_opener(std::string(target));
    if (pid > 0) reap_in_background(pid);
}

}  // namespace quorvane::platform
