#pragma once
// The one loop behind every live list: fetch at once and on a fixed period, soon after the
// realtime frames that concern the list (a burst coalesced into one fetch), after lost frames
// and after a reconnect; pause after the backend says "429". The loop never touches the state:
// its deliver handler posts one message per reply.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/client/client.hpp"
#include "records/frame_records.hpp"
#include "runtime/asio.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/channel.hpp"
#include "runtime/timer.hpp"
#include "state/areas/conversations.hpp"
#include "state/areas/servers.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane::subscriptions {

using namespace std::chrono_literals;

//! The typing line's: how often the table of typists is looked over, how long a name stays after
//! that user's latest typing frame, and how often the composer says the user types. A name that
//! wrote stays off the line for `tick` + `expiry` (`TypingPeriods`).
struct TypingTiming {
    runtime::Clock::duration tick = 1s;
    runtime::Clock::duration expiry = 5s;
    runtime::Clock::duration interval = TypingPeriods{}.interval;
};

//! The loop's periods; tests shorten them, the client runs `shipped_timing`.
struct LiveTiming {
    runtime::Clock::duration period = 30s;
    //! The period of a list that costs much and changes little (`LiveQuery::slow`).
    runtime::Clock::duration slow_period = 5min;
    //! A burst is fetched this long after its latest frame ...
    runtime::Clock::duration quiet = 400ms;
    //! ... but never later than this after its first.
    runtime::Clock::duration cap = 1s;
    runtime::Clock::duration rate_limit_pause = 120s;
    runtime::Clock::duration reconnect_delay = 1s;
    //! The period of a list that `LiveQuery::eager` hurries.
    runtime::Clock::duration eager_period = 2s;
    //! How long a member's looked-up presence counts as fresh (`AppState::presence_refresh`).
    runtime::Clock::duration presence_refresh = shipped_presence_refresh;
    //! After a fetch that failed the list is asked again this long after, twice as long after
    //! each further failure, never later than its period.
    runtime::Clock::duration retry_first = 1s;
    TypingTiming typing{};
};
inline constexpr LiveTiming shipped_timing{};

//! Posts what one reply means; false only when the app channel is closed.
using Deliver = std::function<bool(std::string_view function, api::BackendReply reply, const AppSender& tx)>;

//! One fetch that posts its own message: whether the app channel is still open, or why nothing
//! was posted.
using Fetch = std::function<runtime::Task<std::expected<bool, client::Failure>>(client::ApiHandle client, AppSender tx)>;

struct LiveQuery {
    std::string function;        // "module:function"
    api::BackendObject args;     // sent as a fresh copy with each fetch
    api::Wakes wakes = api::Wakes::None;  // the change notices that concern the list; None: no frame wakes it
    std::string scope;           // the key's id, "" for the user's own lists
    bool slow = false;           // refreshed on `LiveTiming::slow_period` instead of `period`
    //! The backend tells every change of the list on the socket (a server's detail, megabytes in
    //! a large server): its period's tick fetches only when the socket was not open all the way
    //! since the last fetch began, when frames may have been missed.
    bool told = false;
    //! Whether a change no frame tells may have come since it was last asked (it forgets what it
    //! said): a told list's next period reads all the same.
    std::function<bool()> untold;
    Deliver deliver;
    //! A list whose records come straight from its dispatcher, with no reply value between: when
    //! set, each fetch is this instead of `function` and `deliver`.
    Fetch fetch;
    //! While this holds, the list is fetched every `eager_period` as well (a guest link waiting
    //! for an invite the backend announces to no one).
    std::function<bool()> eager;
    //! Tells when `eager` may have come to hold: given a call to make then, returns a handle to
    //! keep for as long as the calls are wanted. With it, `eager` is looked at only after such a
    //! call and while it holds; without it, once every `eager_period`.
    std::function<std::shared_ptr<const void>(std::function<void()>)> eager_told;
    //! A notice `wakes` leaves out that concerns the list all the same (a friend's presence
    //! notice that does not say their name: it may have changed).
    std::function<bool(const api::ChangeNotice&)> concerned;
    //! When set, a fetch that only `concerned` notices asked for is this one (the friends'
    //! names read again, their presence left to the look-ups of them).
    Fetch concerned_fetch;
    //! When set, a fetch that only the period asked for is this one, while the socket stayed open
    //! since the fetch before and that one came (the friends read with the presence of those whose
    //! notices were looked up since left out: those look-ups are as fresh).
    Fetch period_fetch;
    //! Frames that concern these lists tell `renew` (the peer may just have come online).
    api::Wakes renew_wakes = api::Wakes::None;
    std::function<void(const api::ChangeNotice&)> renew;
    //! Told a fetch that failed on its way (not a 429); false only when the app channel is closed.
    std::function<bool(const client::Failure& failure, const AppSender& tx)> failed;
};

//! What the realtime broadcast yields to one receiver: a frame, a count of lost frames, or its end.
using FrameEvent = runtime::BroadcastResult<api::RealtimeFrame>;
//! A receiver of the client's realtime frames that a select may wait on without losing one.
runtime::Receiver<FrameEvent> subscribe_frames(const client::ApiHandle& client, const runtime::Executor& ex);
//! After the frames ended: waits `delay`, starts the connection again (unless it is under way)
//! and gives a fresh receiver.
runtime::Task<runtime::Receiver<FrameEvent>> resubscribe_frames(client::ApiHandle client, runtime::Executor ex,
                                                                runtime::Clock::duration delay);

//! Whether the backend refused the fetch with 429, as a failure or as an error reply.
bool is_rate_limited(const client::Outcome& outcome);

//! Runs `query` until the app channel closes (or the task is aborted).
runtime::Task<void> watch_list(client::ApiHandle client, AppSender tx, LiveQuery query,
                               LiveTiming timing = shipped_timing);

}  // namespace quorvane::subscriptions
