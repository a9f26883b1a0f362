#include "rt/subscriptions/peer_session.hpp"

namespace quorvane::subscriptions {

namespace {

// How the transport says that the peer came with another key than the expected one.
constexpr std::string_view other_key_words = "does not match the expected peer key";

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
    auto [events, inbox] = runtime::make_bounded_channel<peer::PeerEvent>(peer::peer_event_capacity);
    const std::string peer_id = args.peer_user_id;
    waits->waiting(peer_id);
    const WaitAgain again{*waits, peer_id};
    auto handle = peer::spawn_peer_link(ex, std::move(args), std::move(events));
    if (!tx.send(StateMsg(PeerMsg(msg::PeerLinkStarted{peer_id, std::move(handle)})))) co_return;
    for (;;) {
        auto next = inbox.recv();
        auto event = co_await std::move(next);
        if (!event) co_return;
        if (std::holds_alternative<peer::ev::Connected>(*event)) waits->linked(peer_id);
        if (const auto* e = std::get_if<peer::ev::Error>(&*event); e && e->text.find(other_key_words) != std::string::npos)
            waits->met_other_key();
        if (!tx.send(StateMsg(PeerMsg(msg::PeerLinkEvent{peer_id, std::move(*event)})))) co_return;
    }
}

}  // namespace quorvane::subscriptions
