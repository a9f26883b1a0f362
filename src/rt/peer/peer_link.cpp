/*
 * Runs one peer link from start to end: loads the account's key, finds the relay, lets the host or
 * guest attempts produce a session and hands that session to the connected loop. The spawned task
 * owns the arguments and its channel ends, and the inner coroutines borrow them by reference, so
 * it has to outlast them. A failure before the session exists travels up as a return value and
 * becomes an event in one place, while the connected loop sends its own.
 */
#include "rt/peer/peer_link.hpp"

#include <cstdio>

#include "crypto/base64.hpp"
#include "crypto/stores/identity_file.hpp"
#include "net/peer/relay_notice.hpp"
#include "rt/peer/peer_link_context.hpp"
#include "runtime/channel.hpp"
#include "runtime/task.hpp"

namespace quorvane::peer {

namespace detail {

runtime::Task<void> status(LinkContext& link, ev::Status said) {
    auto sending = send_peer_event(std::move(said), link.events);
    co_await std::move(sending);
}

// Keeps the transport's full text as the detail and looks up only the kind. A Timeout gives
// Dropped; a kind missing from the table stays SetupFailed, the value the fault starts with.
LinkFault fault_of(const tessaloy::TransportError& error) {
    using K = tessaloy::ErrorKind;
    static constexpr struct {
        K kind;
        LinkFailure failure;
    } kinds[] = {
        {K::Identity, LinkFailure::KeyChanged},     {K::InvalidInvite, LinkFailure::OfferUnreadable},
        {K::InviteExpired, LinkFailure::OfferUnreadable}, {K::Io, LinkFailure::Dropped},
        {K::Timeout, LinkFailure::Dropped},         {K::Relay, LinkFailure::Dropped},
        {K::ConnectionFailed, LinkFailure::Dropped},
        {K::UntrustedCertificate, LinkFailure::RelayUntrusted},
    };
    LinkFault fault{LinkFailure::SetupFailed, error.to_string()};
    for (const auto& k : kinds)
        if (k.kind == error.kind) fault.failure = k.failure;
    return fault;
}

// Adds no newline, so the caller ends the line itself.
void log_line(const std::string& line) {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace detail

namespace {

using detail::LinkContext;

// Both roles meet only through the relay, with the account's key on both sides.
tessaloy::NodeConfig link_config() {
    auto c = tessaloy::NodeConfig::defaults();
    c.dial_timeout = std::chrono::seconds(5);
    c.relay_wait = std::chrono::seconds(90);
    c.accept_timeout = tessaloy::Duration(std::chrono::seconds(90));
    c.try_direct = false;
    c.force_relay = true;
    return c;
}

// The public key must decode to exactly 32 bytes; otherwise the caller gets an error text and no
// identity.
std::expected<tessaloy::Identity, std::string> account_identity(const PeerLinkArgs& args) {
    auto keys = crypto::load_or_create_identity(args.data_dir, args.own_user_id);
    if (!keys) return std::unexpected(std::move(keys.error()));
    auto public_key = crypto::base64_decode_exact<32>(keys->public_b64);
    if (!public_key) return std::unexpected(std::string("the key file for secure links is damaged"));
    tessaloy::Identity identity{keys->secret, *public_key};
    // The secret now lives in the returned identity, so this copy is cleared before it goes out of
    // scope.
    crypto::wipe(keys->secret);
    return identity;
}

runtime::Task<std::expected<void, detail::Stop>> run_peer_link(const PeerLinkArgs& args, const PeerEventSender& events,
                                                              PeerCommandReceiver& commands) {
    const PeerRole role = peer_role(args.own_user_id, args.peer_user_id);
    auto identity = account_identity(args);
    if (!identity) co_return std::unexpected(detail::Stop{LinkFault{LinkFailure::OwnKey, std::move(identity.error())}});
    auto relay = peer_relay_url();
    if (!relay) {
        // The address's fault is for the log; the window says the link could not be set up.
        detail::log_line("[peer] relay address refused: " + relay.error() + "\n");
        co_return std::unexpected(detail::Stop{LinkFault{LinkFailure::SetupFailed, relay.error()}});
    }
    detail::log_line("[peer] session start: role=" + std::string(role_text(role)) + " relay=" + *relay +
                     " peer=" + args.peer_user_id + "\n");
    LinkContext link{args, events, commands, *identity, *relay, link_config(), {}};
    // The context holds the key from here on, so the local one can go before the long wait for the
    // peer.
    crypto::wipe(identity->private_key);
    // The relay's address is in the log line above; the window says what the user waits for.
    auto said1 = detail::status(link, {role == PeerRole::Host ? LinkStep::SettingUp : LinkStep::Waiting});
    co_await std::move(said1);
    auto attempts = role == PeerRole::Host ? detail::host_attempts(link) : detail::guest_attempts(link);
    auto session = co_await std::move(attempts);
    // The connected loop does not read this key. Clearing it before the result is checked covers
    // success and failure alike.
    crypto::wipe(link.identity.private_key);
    if (!session) co_return std::unexpected(std::move(session.error()));
    auto loop = detail::connected_loop(link, *session);
    co_await std::move(loop);
    // Success even when the session broke off: the connected loop has already sent its own Error,
    // and a fault returned here would be reported twice.
    co_return std::expected<void, detail::Stop>{};
}

}  // namespace

runtime::Task<void> send_peer_event(PeerEvent event, const PeerEventSender& events) {
    auto sending = events.send(std::move(event));
    co_await std::move(sending);
}

runtime::Task<void> run_peer_task(PeerLinkArgs args, PeerEventSender events, PeerCommandReceiver commands) {
    std::optional<LinkFault> fault;
    {
        const PeerEventSender link_events = events;
        auto running = run_peer_link(args, link_events, commands);
        auto ended = co_await std::move(running);
        if (!ended) fault = std::move(ended.error().fault);
    }
    if (fault) {
        // The window says the kind in its own words; the transport's stay whole here.
        detail::log_line("[peer] link ended: " + fault->detail + "\n");
        // Has to follow the log line, since the move takes the detail away.
        auto failing = send_peer_event(ev::Error{std::move(*fault)}, events);
        co_await std::move(failing);
    }
    // Sent last with or without a fault, so a receiver can take it as the end of the link.
    auto closing = send_peer_event(ev::Closed{}, events);
    co_await std::move(closing);
}

PeerLinkHandle spawn_peer_link(const runtime::Executor& executor, PeerLinkArgs args, PeerEventSender events) {
    // Once the returned sender and its copies are gone, the connected loop wakes to an empty queue
    // and ends.
    auto [tx, rx] = runtime::make_channel<PeerCommand>();
    runtime::spawn(executor, run_peer_task(std::move(args), std::move(events), std::move(rx)));
    return tx;
}

}  // namespace quorvane::peer
