#pragma once
// The guest links that wait for their host's next invite. Each peer's link subscription marks its
// peer while the link is not connected; the peer's invite watcher fetches often while the mark is
// fresh, since the backend announces no invite: a host that starts or starts again is found within
// seconds, not at the watcher's next period. Shared by the tasks of both; safe across threads.
// Those who fetch by it are told when a wait may have become fresh, so that none has to look.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::peer {

class InviteWaits {
public:
    using Clock = std::chrono::steady_clock;
    //! A wait stops counting as fresh after this long: a host that never publishes costs no more
    //! than the watcher's own period.
    static constexpr Clock::duration fresh_for = std::chrono::seconds(60);

    //! The peer's link started, or ended: it waits for an invite from now on.
    void waiting(std::string_view peer, Clock::time_point now = Clock::now());
    //! The peer's link is connected: no invite is awaited.
    void linked(std::string_view peer);
    //! The peer may have just come online: a wait goes on as fresh from now.
    void renew(std::string_view peer, Clock::time_point now = Clock::now());
    //! Whether the peer's link waits, and began (or was renewed) less than `fresh_for` ago.
    bool fresh(std::string_view peer, Clock::time_point now = Clock::now()) const;

    //! A link met another key than the one the friends list gave it: the peer may have
    //! installed afresh and published a new key, which the friends list then fetches at once.
    void met_other_key();
    //! Whether a link met another key since the last call.
    bool take_other_key();

    //! Calls `told` after every change that may make a wait fresh or a key met (a wait begun or
    //! renewed, another key met), from the thread that made it, for as long as the returned
    //! handle is held. Nothing else makes `fresh` or `take_other_key` true.
    [[nodiscard]] std::shared_ptr<const void> listen(std::function<void()> told);

private:
    //! Tells every listener still held; called without the lock.
    void tell() const;

    mutable std::mutex mutex_;
    mutable std::vector<std::weak_ptr<const std::function<void()>>> listeners_;
    bool other_key_ = false;
    std::map<std::string, Clock::time_point, std::less<>> since_;
};

}  // namespace quorvane::peer
