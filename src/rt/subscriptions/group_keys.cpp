/*
 * Two watches, one sharing a group key and one asking for it, run on the same wake loop with their
 * own pass and timing. The loop sleeps until a due time or a frame, brings the due time nearer
 * when a frame matters, and runs the pass once that time has come. Passes run one after another,
 * so what a watch remembers between them needs no lock. Sharing goes on until it is stopped from
 * outside or throws; asking ends once the key has come or the app channel is closed.
 */
#include "rt/subscriptions/group_keys.hpp"

#include <algorithm>
#include <functional>

#include "crypto/group_key_distribution.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/identity_file.hpp"
#include "runtime/select.hpp"

namespace quorvane::subscriptions {

using namespace runtime::awaitable_operators;

namespace {

using runtime::Clock;
//! One pass of a watch; false ends the watch.
using Pass = std::function<runtime::Task<bool>()>;

// Runs `pass` `first_wait` after the start, then `period` after the first pass and twice the
// previous wait after each later one, up to `cap`; and `quiet` after a frame that `key_event`
// accepts (a burst is handled once). After a reconnect the frames of the gap are unknown, so a
// pass follows at once.
runtime::Task<void> wake_loop(client::ApiHandle client, std::string conversation_id, Clock::duration first_wait,
                              Clock::duration period, Clock::duration cap, KeyWatchTiming timing, Pass pass) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    client::start_connection_once(client);
    runtime::Receiver<FrameEvent> inbox = subscribe_frames(client, ex);
    runtime::asio::steady_timer timer(ex);
    Clock::time_point due = Clock::now() + first_wait;
    Clock::duration wait = period;
    for (;;) {
        timer.expires_at(due);
        auto waiting = runtime::on_strand(inbox.wait_ready() || timer.async_wait(runtime::use_awaitable));
        co_await std::move(waiting);
        bool reconnect = false;
        const auto now = Clock::now();
        while (auto event = inbox.try_recv()) {
            if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
                // The earlier time wins, so later frames of a burst cannot push the pass back:
                // frames at 0 and 300 ms give 400 and 700 ms, and 400 stays.
                if (key_event(*frame, conversation_id)) due = std::min(due, now + timing.quiet);
            } else if (std::holds_alternative<runtime::Lagged>(*event)) {
                due = std::min(due, now + timing.quiet);
            } else {
                reconnect = true;
                break;
            }
        }
        if (reconnect) {
            auto again = resubscribe_frames(client, ex, timing.reconnect_delay);
            inbox = co_await std::move(again);
            due = Clock::now();
        }
        // After an unrelated frame, or one still in its quiet time, the loop sleeps on until
        // `due`.
        if (Clock::now() < due) continue;
        auto running = pass();
        const bool go_on = co_await std::move(running);
        if (!go_on) co_return;
        // Counted from the end of the pass, however long it took. A pass woken by a frame doubles
        // the wait too.
        due = Clock::now() + wait;
        wait = std::min(wait * 2, cap);
    }
}

runtime::Task<bool> share_pass(const client::ApiHandle& client, const KeyShareArgs& args, crypto::SealedFor& sealed_for) {
    auto sharing = crypto::share_group_key_with_new_members(client, args.session_token, args.conversation_id, args.key,
                                                            args.verified_peers, sealed_for);
    co_await std::move(sharing);
    co_return true;
}

// Posts a failure unless it is the one posted last; false once the app channel is closed.
bool report(const AppSender& tx, std::string& last_error, crypto::GroupKeyFailure error) {
    if (error.text == last_error) return true;
    // Stored before `error` is moved into the message.
    last_error = error.text;
    return tx.send(StateMsg{CryptoMsg{msg::GroupKeyFailed{std::move(error)}}});
}

runtime::Task<bool> wait_pass(const client::ApiHandle& client, const AppSender& tx, const KeyWaitArgs& args,
                              std::string& last_error) {
    auto identity = crypto::load_or_create_identity(args.data_dir, args.user_id);
    if (!identity) co_return report(tx, last_error, "Identity for group crypto: " + identity.error());
    crypto::GroupKeyRequest request{client, args.session_token, args.conversation_id, identity->secret,
                                    args.verified_peers};
    // Wiped after the request is built from it and before the coroutine suspends, so `identity`
    // does not hold the secret during the wait.
    crypto::wipe(identity->secret);
    auto pending = crypto::ensure_group_key(std::move(request));
    auto outcome = co_await std::move(pending);
    if (!outcome) co_return report(tx, last_error, std::move(outcome.error()));
    msg::GroupKeyReady ready{args.conversation_id, outcome->key, outcome->epoch};
    crypto::wipe(outcome->key);
    tx.send(StateMsg{CryptoMsg{std::move(ready)}});
    // False without a failure: the key has come, so the watch is over.
    co_return false;
}

}  // namespace

Clock::duration share_phase(std::string_view conversation_id, Clock::duration period) {
    // A zero period would make the remainder below divide by zero, and a negative one would become
    // a huge unsigned count.
    if (period <= Clock::duration::zero()) return Clock::duration::zero();
    const auto steps = static_cast<std::size_t>(period.count());
    // The remainder stays below `steps`, so the phase is shorter than the period: a hash of 95
    // with 30 steps gives 5. `std::hash` promises equal results only within one run of the
    // program.
    return Clock::duration(static_cast<Clock::duration::rep>(std::hash<std::string_view>{}(conversation_id) % steps));
}

bool key_event(const api::RealtimeFrame& frame, std::string_view conversation_id) {
    const auto* notice = std::get_if<api::ChangeNotice>(&frame);
    return notice && api::wakes(*notice, api::Wakes::GroupKeys | api::Wakes::GroupKeyMessages, conversation_id);
}

runtime::Task<void> share_group_key_watch(client::ApiHandle client, KeyShareArgs args, KeyWatchTiming timing) {
    // The destructor wipes the key also when an exception or the destruction of the suspended
    // coroutine ends the watch.
    struct Wipe {
        crypto::Key32& key;
        ~Wipe() { crypto::wipe(key); }
    } wipe_key{args.key};
    // Who this watch sealed for: a member or device is sealed for once, however often it wakes.
    crypto::SealedFor sealed_for;
    Pass pass = [&]() { return share_pass(client, args, sealed_for); };
    auto loop = wake_loop(client, args.conversation_id, args.first_pass, timing.share_period,
                          timing.share_period, timing, std::move(pass));
    co_await std::move(loop);
}

runtime::Task<void> wait_group_key_watch(client::ApiHandle client, AppSender tx, KeyWaitArgs args,
                                         KeyWatchTiming timing) {
    std::string last_error;
    Pass pass = [&]() { return wait_pass(client, tx, args, last_error); };
    // With the shipped timing and no frames, passes come 2 s after the start, then 4, 8, 15 and 15
    // s after the previous one.
    auto loop = wake_loop(client, args.conversation_id, timing.retry_first, timing.retry_first * 2,
                          timing.retry_period, timing, std::move(pass));
    co_await std::move(loop);
}

}  // namespace quorvane::subscriptions
