#include "platform/open_url.hpp"

#include "platform/process.hpp"
#include "util/text.hpp"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>

namespace quorvane::platform {

namespace {

// Waits for the child on a detached thread, so the caller never blocks and no zombie stays.
void reap_in_background(pid_t pid) {
    try {
        std::thread([pid] {
            wait_program(pid);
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
    if (auto pid = spawn_program({"xdg-open", std::string(target)})) reap_in_background(*pid);
}

}  // namespace quorvane::platform
