/*
 * Finds the running executable, writes a file durably, renames it over another and starts a
 * program in a new session. The steps share no state, so the caller sets their order: the
 * replacement must be fully written before it is moved into place. System failures come back as
 * error text.
 */
#include "platform/self_replace.hpp"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quorvane::platform {
namespace {

std::unexpected<std::string> system_error(int code = errno) { return std::unexpected(std::string(std::strerror(code))); }

}  // namespace

std::expected<std::filesystem::path, std::string> executable_path() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || path.empty()) return std::unexpected(ec ? ec.message() : std::string("no executable path"));
    return path;
}

bool can_replace(const std::filesystem::path& executable) {
    const auto folder = executable.parent_path();
    // The rename changes the folder's entry, so the folder must be writable too; a bare name such
    // as "app" has an empty parent and gives false.
    return !folder.empty() && ::access(executable.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

std::expected<void, std::string> write_private_file(const std::filesystem::path& path,
                                                    std::span<const std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return system_error();
    std::size_t done = 0;
    // A write may take only part: if 4096 of 10000 bytes go out, the next call starts at 4096 with
    // 5904 left.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The code is saved before close, which may change errno; a write that returns 0 sets
            // none, so EIO stands in.
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return system_error(code);
        }
        done += static_cast<std::size_t>(n);
    }
    // Flushed before success is reported, so a later rename does not put a name on data that a
    // crash could still lose.
    if (::fsync(fd) != 0) {
        const int code = errno;
        ::close(fd);
        return system_error(code);
    }
    if (::close(fd) != 0) return system_error();
    return {};
}

std::expected<void, std::string> replace_keeping_mode(const std::filesystem::path& replacement,
                                                      const std::filesystem::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) return system_error();
    // The mask drops the file type bits: 0100755 becomes 0755. The rename fails if the two paths
    // are on different file systems.
    if (::chmod(replacement.c_str(), st.st_mode & 07777) != 0) return system_error();
    if (::rename(replacement.c_str(), target.c_str()) != 0) return system_error();
    return {};
}

std::expected<void, std::string> spawn_detached(const std::vector<std::string>& argv) {
    if (argv.empty()) return std::unexpected(std::string("no program"));
    posix_spawnattr_t attr;
    if (posix_spawnattr_init(&attr) != 0) return std::unexpected(std::string("spawn attributes"));
    // Nothing of this process's blocked or ignored signals leaks into the new one.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigfillset(&defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    // posix_spawn wants mutable, null-terminated pointers; they point into this copy, which must
    // stay unchanged until the call returns.
    std::vector<std::string> args = argv;
    std::vector<char*> raw;
    for (auto& a : args) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, raw[0], nullptr, &attr, raw.data(), environ);
    posix_spawnattr_destroy(&attr);
    // posix_spawn returns its error code rather than setting errno, so the code is passed on
    // explicitly.
    if (rc != 0) return system_error(rc);
    return {};
}

}  // namespace quorvane::platform
