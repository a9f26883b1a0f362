#include "rt/subscriptions/peer_session.hpp"

namespace quorvane::subscriptions {

runtime::Task<void> peer_session_subscription(AppSender tx, peer::PeerLinkArgs args) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    auto [events, inbox] = runtime::make_bounded_channel<peer::PeerEvent>(peer::peer_event_capacity);
    const std::string peer_id = args.peer_user_id;
    auto handle = peer::spawn_peer_link(ex, std::move(args), std::move(events));
    if (!tx.send(StateMsg(PeerMsg(msg::PeerLinkStarted{peer_id, std::move(handle)})))) co_return;
    for (;;) {
        auto next = inbox.recv();
        auto event = co_await std::move(next);
        if (!event) co_return;
        if (!tx.send(StateMsg(PeerMsg(msg::PeerLinkEvent{peer_id, std::move(*event)})))) co_return;
    }
}

}  // namespace quorvane::subscriptions
