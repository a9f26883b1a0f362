#include "rt/subscriptions/live_query.hpp"

#include <algorithm>
#include <optional>

#include <boost/asio/detached.hpp>

#include "net/dispatch/router.hpp"
#include "runtime/broadcast.hpp"
#include "runtime/channel.hpp"
#include "runtime/select.hpp"
#include "runtime/watch.hpp"
#include "util/log.hpp"

namespace quorvane::subscriptions {

using namespace runtime::awaitable_operators;

namespace {

using runtime::Clock;
using Event = FrameEvent;

// Moves what the broadcast yields into a channel the loop can wait on without consuming: a
// select that cancelled a receive could lose the frame it had just taken. Ends with the loop
// (its channel's receiver gone) at the next frame, or when the broadcast closes.
runtime::Task<void> pump(runtime::BroadcastReceiver<api::RealtimeFrame> rx, runtime::Sender<Event> out) {
    for (;;) {
        Event event = co_await rx.recv();
        const bool closed = std::holds_alternative<runtime::Closed>(event);
        if (!out.send(std::move(event)) || closed) co_return;
    }
}

// One fetch through the list's backend function and its delivery: whether the app channel is
// still open; a 429, as a failure or as an error reply, comes back as RateLimited.
runtime::Task<std::expected<bool, client::Failure>> fetch_reply(client::ApiHandle client, AppSender tx,
                                                                const LiveQuery& query) {
    // A named local, not a braced temporary (g++ 12 rules 5 and 8, docs/toolchain.md).
    client::BackendCall call{query.function, query.args, std::move(client)};
    client::Outcome outcome = co_await client::call_backend(std::move(call));
    if (is_rate_limited(outcome)) {
        client::Failure limited{client::Failure::Kind::RateLimited, "429", 429};
        co_return std::unexpected(std::move(limited));
    }
    if (!outcome) co_return std::unexpected(std::move(outcome.error()));
    // A list that says its failures takes an error reply as one.
    if (query.failed && outcome->kind == api::BackendReply::Kind::ErrorMessage) {
        client::Failure refused{client::Failure::Kind::Refused, outcome->message, outcome->refused_status, outcome->message};
        co_return std::unexpected(std::move(refused));
    }
    co_return query.deliver(query.function, std::move(*outcome), tx);
}

}  // namespace

runtime::Receiver<FrameEvent> subscribe_frames(const client::ApiHandle& client, const runtime::Executor& ex) {
    auto [tx, rx] = runtime::make_channel<Event>();
    runtime::asio::co_spawn(ex, pump(client->realtime_events.subscribe(), std::move(tx)), runtime::asio::detached);
    return std::move(rx);
}

runtime::Task<runtime::Receiver<FrameEvent>> resubscribe_frames(client::ApiHandle client, runtime::Executor ex,
                                                                runtime::Clock::duration delay) {
    co_await runtime::sleep_for(delay);
    client::start_connection_once(client);
    co_return subscribe_frames(client, ex);
}

bool is_rate_limited(const client::Outcome& outcome) {
    // Lists whose functions turn a refusal into an error reply still pause after a 429.
    if (outcome) return outcome->refused_status == 429;
    return outcome.error().kind == client::Failure::Kind::RateLimited;
}

runtime::Task<void> watch_list(client::ApiHandle client, AppSender tx, LiveQuery query, LiveTiming timing) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    client::start_connection_once(client);
    runtime::Receiver<Event> inbox = subscribe_frames(client, ex);
    auto openings = client->socket_openings.subscribe();
    std::uint64_t opened = openings.get_and_mark_seen();
    runtime::asio::steady_timer timer(ex);

    // A list whose wish is told looks at it only once told, and while it holds; one that is not
    // told looks once an eager period, whatever it was before.
    runtime::Watch<std::uint64_t> wished;
    auto wish = wished.subscribe();
    std::shared_ptr<const void> listening;
    if (query.eager && query.eager_told) listening = query.eager_told([wished] { wished.set(0); });
    bool may_wish = static_cast<bool>(query.eager);

    // The socket's opening the last fetch began under, none when it began with the socket away:
    // while that opening lasts, every change since was told.
    const auto link_now = [&client]() -> std::optional<std::uint64_t> {
        const auto opening = client->socket_openings.get();
        if (!client->socket_open.get()) return std::nullopt;
        return opening;
    };
    const auto linked_since = [&](std::optional<std::uint64_t> from) { return from && link_now() == from; };
    std::optional<std::uint64_t> linked_from;

    const Clock::duration period = query.slow ? timing.slow_period : timing.period;
    Clock::time_point next_tick = Clock::now();  // the first fetch is immediate
    Clock::time_point fetched_at = next_tick;
    std::optional<Clock::time_point> first, last, paused_until;
    Clock::duration retry_in = Clock::duration::zero();  // the back-off after failed fetches
    bool woken = false;  // a frame that `wakes` names asked for the coming fetch, not only `concerned` ones
    for (;;) {
        auto deadline = next_tick;
        if (first) deadline = std::min({deadline, *first + timing.cap, *last + timing.quiet});
        if (may_wish) deadline = std::min(deadline, Clock::now() + timing.eager_period);
        timer.expires_at(deadline);
        if (listening) {
            auto waiting = runtime::on_strand(inbox.wait_ready() || timer.async_wait(runtime::use_awaitable) ||
                                              wish.wait_changed());
            co_await std::move(waiting);
            if (wish.has_changed()) {
                wish.get_and_mark_seen();
                may_wish = true;
            }
        } else {
            auto waiting = runtime::on_strand(inbox.wait_ready() || timer.async_wait(runtime::use_awaitable));
            co_await std::move(waiting);
        }

        bool fetch = false;
        bool ticked = false;  // the period is due; `fetch` then also holds for every other reason
        if (openings.has_changed()) {
            // A socket that opens again after having been open reconnected: the first wake after
            // it refreshes.
            const auto now_opened = openings.get_and_mark_seen();
            fetch = now_opened > std::max<std::uint64_t>(opened, 1);  // the first opening is no reconnect
            opened = now_opened;
        }
        bool reconnect = false;
        auto now = Clock::now();
        while (auto event = inbox.try_recv()) {
            if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
                const auto* notice = std::get_if<api::ChangeNotice>(frame);
                const bool wakes = notice && api::wakes(*notice, query.wakes, query.scope);
                if (wakes || (notice && query.concerned && query.concerned(*notice))) {
                    if (!first) first = now;
                    last = now;
                    woken = woken || wakes;
                }
                if (notice && query.renew && (notice->wakes & query.renew_wakes) != api::Wakes::None) query.renew(*notice);
            } else if (const auto* lagged = std::get_if<runtime::Lagged>(&*event)) {
                log::line("[net] " + query.function + ": dropped " + std::to_string(lagged->missed) +
                          " WS events; refreshing");
                fetch = true;
            } else {
                reconnect = true;
                break;
            }
        }
        if (reconnect) {
            inbox = co_await resubscribe_frames(client, ex, timing.reconnect_delay);
            fetch = true;
            now = Clock::now();
        }
        if (now >= next_tick) {
            const bool untold = query.untold && query.untold();
            ticked = !fetch && !untold && linked_since(linked_from) && retry_in == Clock::duration::zero();
            fetch = fetch || !query.told || !linked_since(linked_from) || untold;
            next_tick = runtime::next_tick_due(next_tick, now, period);
        }
        if (may_wish && now - fetched_at >= timing.eager_period) {
            const bool wishes = query.eager();
            if (wishes) fetch = true;
            ticked = ticked && !wishes;
            // Untold, it is looked at again after the next eager period all the same.
            if (listening) may_wish = wishes;
        }
        // Only the list's own reasons ask for it whole; the period alone, with nothing missed
        // since the fetch before, may ask for less.
        const bool whole = fetch || woken;
        const bool period_only = ticked && !woken;
        if (first && now >= std::min(*first + timing.cap, *last + timing.quiet)) fetch = true;
        if (!fetch) continue;

        first.reset();
        woken = false;
        if (paused_until && now < *paused_until) continue;
        paused_until.reset();
        fetched_at = now;
        linked_from = link_now();
        if (query.untold) query.untold();  // this read takes it in

        auto fetching = !whole && query.concerned_fetch    ? query.concerned_fetch(client, tx)
                        : period_only && query.period_fetch ? query.period_fetch(client, tx)
                        : query.fetch                       ? query.fetch(client, tx)
                                                            : fetch_reply(client, tx, query);
        const std::expected<bool, client::Failure> fetched = co_await std::move(fetching);
        if (!fetched && fetched.error().kind == client::Failure::Kind::RateLimited) {
            log::line("[net] " + query.function + " rate-limited (429) — backing off " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timing.rate_limit_pause).count()) +
                      "s");
            paused_until = Clock::now() + timing.rate_limit_pause;
            continue;
        }
        if (!fetched) {
            log::line("[net] " + query.function + " fetch failed (state kept): " + fetched.error().text);
            if (query.failed && !query.failed(fetched.error(), tx)) co_return;
            retry_in = retry_in == Clock::duration::zero() ? timing.retry_first : std::min(retry_in * 2, timing.period);
            next_tick = std::min(next_tick, Clock::now() + retry_in);
            continue;
        }
        if (!*fetched) co_return;
        retry_in = Clock::duration::zero();
    }
}

}  // namespace quorvane::subscriptions
