#pragma once
// The coroutines parked in wait lists, per execution context. A parked coroutine belongs to its
// owner's list alone while its frame keeps the owner alive, so once the context stops nothing
// would ever free either. Like asio's own services with their operations, this one lets go of the
// waits still parked when its context shuts down, which frees their frames and breaks the cycle.
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

#include <boost/asio/execution/context.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/query.hpp>

#include "runtime/asio.hpp"

namespace quorvane::runtime::detail {

class ParkedWaits;

//! One parked coroutine, shared by its owner's list and its context's service. Its mutex decides
//! who takes the handler: the wake, the cancel hook or the shutdown, whichever comes first.
struct ParkedWait {
    struct Resume {
        Executor executor;              // where the parked coroutine resumes
        asio::cancellation_slot outer;  // the awaiting operation's slot
        asio::any_completion_handler<void(ErrorCode)> handler;
    };

    //! The handler, unless another side took it first.
    std::optional<Resume> take();
    //! For the service's shutdown: the handler, and no further removal from the service.
    std::optional<Resume> abandon();

    std::mutex m;
    std::optional<Resume> resume;    // empty once taken
    ParkedWaits* service = nullptr;  // null once the service has let go of this wait
};

class ParkedWaits : public asio::execution_context::service {
public:
    static inline asio::execution_context::id id;

    explicit ParkedWaits(asio::execution_context& ctx) : asio::execution_context::service(ctx) {}

    static ParkedWaits& of(const Executor& ex) {
        return asio::use_service<ParkedWaits>(asio::query(ex, asio::execution::context));
    }

    //! Registers a wait whose `service` already points here. False once the context has shut
    //! down: nothing would ever resume the wait.
    bool add(const std::shared_ptr<ParkedWait>& w) {
        std::lock_guard lock(m_);
        if (shut_down_) return false;
        parked_.emplace(w.get(), w);
        return true;
    }

    void remove(const ParkedWait* w) {
        std::lock_guard lock(m_);
        parked_.erase(w);
    }

private:
    void shutdown() override {
        decltype(parked_) parked;
        {
            std::lock_guard lock(m_);
            shut_down_ = true;
            parked.swap(parked_);
        }
        // Each handler is freed when abandon() has let go of the wait's mutex, outside every
        // lock: the frame may lock an owner or wake another wait.
        for (auto& [key, w] : parked) w->abandon();
    }

    std::mutex m_;
    std::unordered_map<const ParkedWait*, std::shared_ptr<ParkedWait>> parked_;
    bool shut_down_ = false;
};

inline std::optional<ParkedWait::Resume> ParkedWait::take() {
    std::lock_guard lock(m);
    // While the handler is here the service's shutdown has not reached this wait (it needs this
    // mutex), so the service still exists.
    if (service) service->remove(this);
    service = nullptr;
    return std::exchange(resume, std::nullopt);
}

inline std::optional<ParkedWait::Resume> ParkedWait::abandon() {
    std::lock_guard lock(m);
    service = nullptr;
    return std::exchange(resume, std::nullopt);
}

}  // namespace quorvane::runtime::detail
