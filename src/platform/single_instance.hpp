#pragma once
// One running client per user. The first start holds a lock and listens on a Unix socket in a
// private (0700) runtime folder; a second start hands its link over that socket (or, with none,
// an empty line, which asks the running window forward) and exits.
// The listener takes links only from processes of the same user, one short line each, within
// a time limit, so no other local user can feed it links or hold it up.
#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane::platform {

constexpr std::size_t instance_line_cap = 8 * 1024;
constexpr auto instance_read_limit = std::chrono::seconds(2);

//! $XDG_RUNTIME_DIR/quorvane when the runtime folder is set, else /tmp/quorvane-<uid>.
std::filesystem::path instance_dir();

class InstanceListener {
public:
    InstanceListener(int lock_fd, int listen_fd, std::filesystem::path socket_path);
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    //! Serves connections one at a time until stop(): each line received, trimmed and not
    //! empty, goes to `on_link`; every start that sent a line, with a link or without, first
    //! calls `on_start`. Blocks the calling thread.
    void serve(const std::function<void(std::string)>& on_link,
               std::chrono::milliseconds read_limit = instance_read_limit,
               const std::function<void()>& on_start = {});
    //! Ends serve() from another thread.
    void stop();

private:
    int lock_fd_;
    int listen_fd_;
    std::filesystem::path socket_path_;
};

//! The first start gets its listener; a second start gets none (another instance runs). The
//! error says why the folder or socket could not be set up.
std::expected<std::unique_ptr<InstanceListener>, std::string> claim_single_instance(const std::filesystem::path& dir);

//! How long a second start waits for the running instance to take its link: a connection held
//! open by someone else may keep the instance busy for its read limit first.
constexpr auto hand_over_answer_limit = std::chrono::seconds(5);

//! Sends `link` and a line feed to the running instance and waits for it to say it took the
//! link; the error says why not (the link is over the size limit, no instance answered, it runs
//! as another user, or it refused the link).
std::expected<void, std::string> hand_over_link(const std::filesystem::path& dir, std::string_view link,
                                                std::chrono::milliseconds answer_limit = hand_over_answer_limit);

//! A start without a link: asks the running instance to bring its window forward and waits for
//! it to say so; the error says why not.
std::expected<void, std::string> ask_to_show(const std::filesystem::path& dir,
                                             std::chrono::milliseconds answer_limit = hand_over_answer_limit);

}  // namespace quorvane::platform
