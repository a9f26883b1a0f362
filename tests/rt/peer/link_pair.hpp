#pragma once
// Two live links in one process on the real runtime, meeting through a loopback relay: the test
// plays the application between them (publishing the host's invite, delivering it to the guest)
// and reads each link's events as they come, with bounded waits and no sleeps.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "relay_server/test_relay.hpp"
#include "rt/peer/peer_link.hpp"
#include "runtime/runtime.hpp"
#include "runtime/task.hpp"
#include "util/env_guard.hpp"
#include "util/private_home.hpp"

namespace quorvane::testing {

//! One link's events, collected by a task of their own.
class EventLog {
public:
    void add(peer::PeerEvent e) {
        std::lock_guard lock(m_);
        events_.push_back(std::move(e));
        changed_.notify_all();
    }
    //! Waits until `done` holds for the events so far.
    bool wait(const std::function<bool(const std::vector<peer::PeerEvent>&)>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, limit, [&] { return done(events_); });
    }
    std::vector<peer::PeerEvent> events() const {
        std::lock_guard lock(m_);
        return events_;
    }
    //! The index of the first event of kind E after `from`, or nothing.
    template <class E>
    std::optional<E> find(std::size_t from = 0) const {
        std::lock_guard lock(m_);
        for (std::size_t i = from; i < events_.size(); ++i)
            if (auto* e = std::get_if<E>(&events_[i])) return *e;
        return std::nullopt;
    }
    template <class E>
    bool wait_for(std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        return wait([](const auto& all) {
            for (const auto& e : all)
                if (std::holds_alternative<E>(e)) return true;
            return false;
        }, limit);
    }
    std::vector<peer::LinkStep> statuses() const {
        std::vector<peer::LinkStep> out;
        for (const auto& e : events())
            if (auto* s = std::get_if<peer::ev::Status>(&e)) out.push_back(s->step);
        return out;
    }
    std::vector<peer::ev::Status> said() const {
        std::vector<peer::ev::Status> out;
        for (const auto& e : events())
            if (auto* s = std::get_if<peer::ev::Status>(&e)) out.push_back(*s);
        return out;
    }

private:
    mutable std::mutex m_;
    std::condition_variable changed_;
    std::vector<peer::PeerEvent> events_;
};

inline runtime::Task<void> collect(peer::PeerEventReceiver inbox, std::shared_ptr<EventLog> log) {
    for (;;) {
        auto next = inbox.recv();
        auto e = co_await std::move(next);
        if (!e) co_return;
        log->add(std::move(*e));
    }
}

struct RunningLink {
    peer::PeerLinkHandle commands;
    std::shared_ptr<EventLog> log;
};

class LinkWorld {
public:
    LinkWorld() : relay_(runtime::asio::make_strand(rt_.executor())), relay_env_("TESSALOY_RELAY", relay_.base_url().c_str()) {}
    ~LinkWorld() { rt_.shutdown(); }

    RunningLink start(peer::PeerLinkArgs args) {
        if (args.data_dir.empty()) args.data_dir = home_.data_dir();
        auto [tx, rx] = runtime::make_bounded_channel<peer::PeerEvent>(peer::peer_event_capacity);
        auto log = std::make_shared<EventLog>();
        runtime::spawn(rt_.executor(), collect(std::move(rx), log));
        auto handle = peer::spawn_peer_link(rt_.executor(), std::move(args), std::move(tx));
        return {std::move(handle), std::move(log)};
    }

    tessaloy::test::TestRelay& relay() { return relay_; }
    const PrivateHome& home() const { return home_; }

private:
    PrivateHome home_;
    runtime::Runtime rt_{2};
    tessaloy::test::TestRelay relay_;
    EnvGuard relay_env_;
};

}  // namespace quorvane::testing
