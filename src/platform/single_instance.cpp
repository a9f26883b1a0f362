#include "platform/single_instance.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "util/text.hpp"

namespace quorvane::platform {

namespace {

std::string errno_text() { return std::strerror(errno); }

// The lines the running instance answers a link it took, and a start without one.
constexpr std::string_view hand_over_ack = "ok";
constexpr std::string_view shown_ack = "shown";

// The folder must be ours and closed to everyone else, or another user could pose as the
// running instance.
// The folder made for this user alone; one of theirs that others may open (an earlier version,
// or a umask, left it so) is closed to them first, as the data folder's are. A link, or a folder
// of another user, is refused.
std::expected<void, std::string> private_dir(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::unexpected(errno_text());
    struct stat st{};
    if (::lstat(dir.c_str(), &st) != 0) return std::unexpected(errno_text());
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return std::unexpected(dir.string() + " is not a private folder of this user");
    }
    if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return std::unexpected(errno_text());
    return {};
}

// The lock file is this user's and no one else's to open: one left open to others is closed to
// them; one of another user's (made while the folder was open) is refused.
std::expected<void, std::string> private_file(int fd, const std::filesystem::path& path) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) return std::unexpected(errno_text());
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        return std::unexpected(path.string() + " is not a private file of this user");
    }
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0) return std::unexpected(errno_text());
    return {};
}

std::optional<sockaddr_un> socket_address(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string p = path.string();
    if (p.size() >= sizeof addr.sun_path) return std::nullopt;
    std::memcpy(addr.sun_path, p.c_str(), p.size() + 1);
    return addr;
}

bool same_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

// One line of at most the cap, read within the time limit; none when it is longer, late,
// broken or not UTF-8.
std::optional<std::string> read_line(int fd, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string line;
    char buf[1024];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        line.append(buf, static_cast<std::size_t>(n));
        if (const auto lf = line.find('\n'); lf != std::string::npos) {
            line.resize(lf);
            break;
        }
        if (line.size() > instance_line_cap) return std::nullopt;
    }
    if (line.size() > instance_line_cap || !text::is_valid_utf8(line)) return std::nullopt;
    return line;
}

}  // namespace

std::filesystem::path instance_dir() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        return std::filesystem::path(runtime) / "quorvane";
    }
    return std::filesystem::path("/tmp") / ("quorvane-" + std::to_string(::getuid()));
}

InstanceListener::InstanceListener(int lock_fd, int listen_fd, std::filesystem::path socket_path)
    : lock_fd_(lock_fd), listen_fd_(listen_fd), socket_path_(std::move(socket_path)) {}

InstanceListener::~InstanceListener() {
    ::close(listen_fd_);
    ::unlink(socket_path_.c_str());
    ::close(lock_fd_);  // releases the lock last: the socket is gone before a new first start
}

void InstanceListener::serve(const std::function<void(std::string)>& on_link, std::chrono::milliseconds read_limit,
                             const std::function<void()>& on_start) {
    for (;;) {
        const int conn = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // stopped, or the socket broke
        }
        std::optional<std::string> line;
        if (same_user(conn)) line = read_line(conn, read_limit);
        const std::string_view link = line ? text::trim(*line) : std::string_view();
        // The second start waits for this answer: without it, the link was refused.
        if (line) {
            const std::string answer = std::string(link.empty() ? shown_ack : hand_over_ack) + "\n";
            (void)::send(conn, answer.data(), answer.size(), MSG_NOSIGNAL);
        }
        ::close(conn);
        if (line && on_start) on_start();
        if (!link.empty()) on_link(std::string(link));
    }
}

void InstanceListener::stop() { ::shutdown(listen_fd_, SHUT_RDWR); }

std::expected<std::unique_ptr<InstanceListener>, std::string> claim_single_instance(const std::filesystem::path& dir) {
    if (auto ok = private_dir(dir); !ok) return std::unexpected(ok.error());
    const auto lock_path = dir / "instance.lock";
    const int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lock_fd < 0) return std::unexpected(errno_text());
    if (auto ok = private_file(lock_fd, lock_path); !ok) {
        ::close(lock_fd);
        return std::unexpected(ok.error());
    }
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lock_fd);
        if (held) return std::unique_ptr<InstanceListener>();  // a first instance runs
        return std::unexpected(errno_text());
    }
    const auto socket_path = dir / "instance.sock";
    const auto addr = socket_address(socket_path);
    const int fd = addr ? ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0) : -1;
    if (fd < 0) {
        ::close(lock_fd);
        return std::unexpected(addr ? errno_text() : std::string("socket path too long"));
    }
    ::unlink(socket_path.c_str());  // left by an instance that did not end cleanly
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0 || ::listen(fd, 8) != 0) {
        std::string err = errno_text();
        ::close(fd);
        ::close(lock_fd);
        return std::unexpected(err);
    }
    return std::make_unique<InstanceListener>(lock_fd, fd, socket_path);
}

namespace {

// Sends one line and waits for `ack`; `refused` is the error when another answer comes.
std::expected<void, std::string> send_start(const std::filesystem::path& dir, std::string_view link,
                                            std::string_view ack, std::string_view refused,
                                            std::chrono::milliseconds answer_limit) {
    const auto addr = socket_address(dir / "instance.sock");
    if (!addr) return std::unexpected(std::string("the running Quorvane's socket path is too long"));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(errno_text());
    std::expected<void, std::string> outcome;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) {
        outcome = std::unexpected("no running Quorvane answered: " + errno_text());
    } else if (!same_user(fd)) {
        outcome = std::unexpected(std::string("the running Quorvane belongs to another user"));
    } else {
        std::string line(link);
        line += '\n';
        if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
            outcome = std::unexpected("the link could not be sent: " + errno_text());
        } else if (const auto answer = read_line(fd, answer_limit); !answer || *answer != ack) {
            outcome = std::unexpected(std::string(refused));
        }
    }
    ::close(fd);
    return outcome;
}

}  // namespace

std::expected<void, std::string> hand_over_link(const std::filesystem::path& dir, std::string_view link,
                                                std::chrono::milliseconds answer_limit) {
    if (link.size() > instance_line_cap)
        return std::unexpected("the link is " + std::to_string(link.size()) + " bytes long, more than the " +
                               std::to_string(instance_line_cap) + " a running Quorvane takes");
    return send_start(dir, link, hand_over_ack, "the running Quorvane did not take the link", answer_limit);
}

std::expected<void, std::string> ask_to_show(const std::filesystem::path& dir, std::chrono::milliseconds answer_limit) {
    return send_start(dir, "", shown_ack, "the running Quorvane did not answer", answer_limit);
}

}  // namespace quorvane::platform
