#include "rt/subscriptions/peer_session.hpp"

#include "runtime/timer.hpp"

namespace quorvane::subscriptions {

namespace {

// Marks the peer as waiting again however the forwarding ends.
struct WaitAgain {
    peer::InviteWaits& waits;
    const std::string& peer_id;
    ~WaitAgain() { waits.waiting(peer_id); }
};

}  // namespace

runtime::Task<void> peer_session_subscription(AppSender tx, peer::PeerLinkArgs args,
                                              std::shared_ptr<peer::InviteWaits> waits) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    const std::string peer_id = args.peer_user_id;
    waits->waiting(peer_id);
    const WaitAgain again{*waits, peer_id};
    for (;;) {
        auto [events, inbox] = runtime::make_bounded_channel<peer::PeerEvent>(peer::peer_event_capacity);
        auto handle = peer::spawn_peer_link(ex, args, std::move(events));
        if (!tx.send(StateMsg(PeerMsg(msg::PeerLinkStarted{peer_id, std::move(handle)})))) co_return;
        bool met = false, failed_after_meeting = false;
        for (;;) {
            auto next = inbox.recv();
            auto event = co_await std::move(next);
            if (!event) break;
            if (std::holds_alternative<peer::ev::Connected>(*event)) {
                met = true;
                waits->linked(peer_id);
            }
            if (const auto* e = std::get_if<peer::ev::Error>(&*event)) {
                failed_after_meeting = met;
                if (e->fault.failure == peer::LinkFailure::KeyChanged) waits->met_other_key();
            }
            // A guest refuses an invite of another key and goes on waiting: the friend may have
            // signed in on another computer since the friends list came.
            if (const auto* s = std::get_if<peer::ev::Status>(&*event);
                s && s->step == peer::LinkStep::TryFailed && s->fault.failure == peer::LinkFailure::KeyChanged)
                waits->met_other_key();
            if (!tx.send(StateMsg(PeerMsg(msg::PeerLinkEvent{peer_id, std::move(*event)})))) co_return;
        }
        // A session that met its peer and then ended under it (the peer quit or crashed, the
        // relay dropped it) starts again here after a short pause. Ending the task instead would
        // count as a link failing early, and each such end would double the wait before the next
        // start: a friend who crashes a few times in a row would wait half a minute or more.
        // Ends the link never met a peer in, and ends it was asked for, keep that pacing.
        if (!failed_after_meeting) co_return;
        waits->waiting(peer_id);
        auto pausing = runtime::sleep_for(args.timing.rejoin_pause);
        co_await std::move(pausing);
    }
}

}  // namespace quorvane::subscriptions
