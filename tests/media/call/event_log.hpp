#pragma once
// The events a call or a voice session posts, collected off its channel by a task of their own
// so that a test can look at them from its thread.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "records/call_media.hpp"
#include "records/voice_room.hpp"
#include "runtime/bounded_channel.hpp"
#include "runtime/task.hpp"

namespace quorvane::testing {

inline std::uint8_t kind_of(const api::CallEvent& e) { return api::call_event_kind(e); }
inline std::uint8_t kind_of(const api::VoiceRoomEvent& e) { return api::voice_room_event_kind(e); }

template <class Event>
class EventLogOf {
public:
    //! The sending end for the session or task under test; the log reads the other end.
    runtime::BoundedSender<Event> start(const runtime::Executor& ex) {
        auto ch = runtime::make_bounded_channel<Event>(16);
        handle_ = runtime::spawn(ex, drain(std::move(ch.second), state_));
        return std::move(ch.first);
    }
    ~EventLogOf() { handle_.abort(); }
    //! Lets the receiving end go, as an ended subscription does: sends fail from then on.
    void stop() { handle_.abort(); }
    bool stopped() const { return handle_.is_finished(); }

    std::vector<Event> events() const {
        std::lock_guard lock(state_->m);
        return state_->events;
    }
    //! Whether the channel ended (every sender gone).
    bool ended() const {
        std::lock_guard lock(state_->m);
        return state_->ended;
    }
    //! Waits up to `limit` for `done(events)`.
    bool wait(const std::function<bool(const std::vector<Event>&)>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (done(events())) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    bool wait_for_kind(std::uint8_t kind, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
        return wait([kind](const auto& evs) {
            for (const auto& e : evs)
                if (kind_of(e) == kind) return true;
            return false;
        }, limit);
    }
    std::size_t count_kind(std::uint8_t kind) const {
        std::size_t n = 0;
        for (const auto& e : events()) n += kind_of(e) == kind;
        return n;
    }

private:
    struct State {
        mutable std::mutex m;
        std::vector<Event> events;
        bool ended = false;
    };
    static runtime::Task<void> drain(runtime::BoundedReceiver<Event> rx, std::shared_ptr<State> s) {
        for (;;) {
            auto next = rx.recv();
            std::optional<Event> e = co_await std::move(next);
            std::lock_guard lock(s->m);
            if (!e) {
                s->ended = true;
                co_return;
            }
            s->events.push_back(std::move(*e));
        }
    }

    std::shared_ptr<State> state_ = std::make_shared<State>();
    runtime::TaskHandle handle_;
};

using EventLog = EventLogOf<api::CallEvent>;
using VoiceRoomLog = EventLogOf<api::VoiceRoomEvent>;

}  // namespace quorvane::testing
