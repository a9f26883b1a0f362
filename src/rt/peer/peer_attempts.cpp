// The meeting: the host publishes invites and waits in the relay room, the guest joins with the
// newest invite the application delivered. Each side retries within its own limit.
#include <memory>

#include <optional>

#include "rt/peer/peer_link_context.hpp"
#include "runtime/channel.hpp"
#include "runtime/select.hpp"
#include "runtime/task.hpp"
#include "tessaloy/node.hpp"

namespace quorvane::peer::detail {

using namespace runtime::awaitable_operators;

namespace {

constexpr int host_attempt_limit = 8;
// Three guest rounds for each host attempt, 24 in all. A round whose invite is unreadable or
// replaced by a newer one uses up one of them too.
constexpr std::uint32_t guest_attempt_limit = 3 * host_attempt_limit;

// A Stop without a fault means the link was told to stop; the overloads below carry the fault that
// ended it.
std::unexpected<Stop> cancelled() { return std::unexpected(Stop{}); }
std::unexpected<Stop> ended(LinkFault fault) { return std::unexpected(Stop{std::move(fault)}); }
std::unexpected<Stop> ended(const tessaloy::TransportError& error) { return ended(fault_of(error)); }

// A fault of the relay's own names the relay the attempt went to.
LinkFault fault_at(const tessaloy::TransportError& error, std::string relay) {
    LinkFault fault = fault_of(error);
    if (fault.failure == LinkFailure::RelayUntrusted) fault.relay = std::move(relay);
    return fault;
}

// Reads no commands while it sleeps: what arrives stays queued for the next take_waiting or
// waiting loop, so a Shutdown sent during a pause is noticed only after it.
runtime::Task<void> pause(runtime::Clock::duration d) {
    auto sleeping = runtime::sleep_for(d);
    co_await std::move(sleeping);
}

//! Takes every command already waiting, without waiting: an invite goes into `invite` (when
//! given), anything else but Shutdown is dropped. False on Shutdown.
bool take_waiting(LinkContext& link, std::optional<std::string>* invite) {
    // Later invites overwrite earlier ones, so the newest in the queue is what remains in
    // `invite`. Shutdown returns at once and leaves whatever stands behind it unread.
    while (auto c = link.commands.try_recv()) {
        if (std::holds_alternative<cmd::Shutdown>(*c)) return false;
        if (auto* d = std::get_if<cmd::DeliverInvite>(&*c); d && invite) *invite = std::move(d->invite);
    }
    return true;
}

// The host's accept runs as a task of its own, so that commands are answered while it waits; its
// outcome comes back through a channel.
runtime::Task<void> accept_into(tessaloy::Node node, tessaloy::Invite invite, std::optional<tessaloy::Key32> expected,
                                runtime::Sender<tessaloy::Result<tessaloy::Session>> out) {
    // `node` and `invite` are taken by value and live in this task's own frame, so they do not
    // depend on the frame that spawned it.
    auto accepting = node.accept_peer(std::move(invite), expected);
    auto accepted = co_await std::move(accepting);
    out.send(std::move(accepted));
}

// Aborts the spawned task however the waiting coroutine leaves its scope, by a result, by Shutdown
// or by being destroyed itself. Without it an accept or a join would run on with nobody to read
// its outcome.
struct AbortOnExit {
    runtime::TaskHandle task;
    ~AbortOnExit() { task.abort(); }
};

enum class Publish { Published, Failed, Cancelled };

// Skips every other command and sets no time limit of its own. `fault` is written only for Failed,
// and a closed command queue counts as Cancelled.
runtime::Task<Publish> wait_for_publication(LinkContext& link, LinkFault& fault) {
    for (;;) {
        auto next = link.commands.recv();
        auto c = co_await std::move(next);
        if (!c || std::holds_alternative<cmd::Shutdown>(*c)) co_return Publish::Cancelled;
        if (std::holds_alternative<cmd::InvitePublished>(*c)) co_return Publish::Published;
        if (auto* f = std::get_if<cmd::InvitePublishFailed>(&*c)) {
            fault = std::move(f->fault);
            co_return Publish::Failed;
        }
    }
}

// Step 10 of a host attempt: the guest's arrival, answering commands meanwhile.
runtime::Task<std::optional<tessaloy::Result<tessaloy::Session>>> wait_for_guest(LinkContext& link,
                                                                                 const tessaloy::Node& node,
                                                                                 const tessaloy::Invite& invite) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    auto channel = runtime::make_channel<tessaloy::Result<tessaloy::Session>>();
    auto outcome = std::move(channel.second);
    // Declared after `outcome`, so it is destroyed first: the task is aborted before the receiving
    // end of its channel goes away.
    AbortOnExit accept{runtime::spawn(ex, accept_into(node, invite, link.args.expected_peer_key,
                                                      std::move(channel.first)))};
    for (;;) {
        // The race only waits for readiness; the messages themselves are taken by the try_recv
        // calls below.
        auto either = runtime::on_strand(outcome.wait_ready() || link.commands.wait_ready());
        auto woken = co_await std::move(either);
        // The outcome is checked first whichever side woke the loop, so a session that arrives
        // together with a command, even Shutdown, is returned and not lost.
        if (auto result = outcome.try_recv()) co_return std::move(*result);
        // The outcome side woke but holds nothing: the task ended without sending. An error is
        // returned, so host_attempts handles it like any failed accept.
        if (woken.index() == 0) co_return tessaloy::Result<tessaloy::Session>(
            std::unexpected(tessaloy::TransportError::session("accept ended")));
        auto c = link.commands.try_recv();
        // A wake-up without a command means the queue is closed, which is treated like Shutdown.
        // The empty optional keeps this apart from a failed accept, which is a Result holding an
        // error.
        if (!c || std::holds_alternative<cmd::Shutdown>(*c)) co_return std::nullopt;
        // Any other command, an invite included, is answered with a status and dropped while the
        // accept goes on.
        auto said1 = status(link, {LinkStep::StillWaiting});
        co_await std::move(said1);
    }
}

}  // namespace

// Each attempt binds a new node, makes a new invite, waits until the application reports it
// published and then waits for the guest. A failure to bind, to set the relay or to make the
// invite ends the link at once. A failed publication is retried while attempts remain, a failed
// accept only if worth_retrying also agrees.
runtime::Task<Attempt> host_attempts(LinkContext& link) {
    constexpr auto of = static_cast<std::uint32_t>(host_attempt_limit);
    for (std::uint32_t n = 1; n <= of; ++n) {
        const std::string attempt = std::to_string(n);
        // Clears what the previous attempt left in the queue, so that a late InvitePublished for
        // an old invite is not taken for an answer about the new one. Invites are dropped, as the
        // host has no use for them.
        if (!take_waiting(link, nullptr)) co_return cancelled();
        auto said2 = status(link, n == 1 ? ev::Status{LinkStep::Preparing} : ev::Status{LinkStep::Retrying, n, of});
        co_await std::move(said2);
        // Port 0 lets the system choose a free port, on all IPv4 interfaces.
        auto binding = tessaloy::Node::bind("0.0.0.0:0");
        auto bound = co_await std::move(binding);
        if (!bound) co_return ended(bound.error());
        bound->config = link.config;
        bound->identity = link.identity;
        auto node = std::move(*bound).with_relay(link.relay);
        if (!node) co_return ended(node.error());
        auto invite = node->make_invite(link.args.timing.invite_lifetime);
        if (!invite) co_return ended(invite.error());
        auto text = invite->to_invite_string();
        if (!text) co_return ended(text.error());
        // The application answers this event with InvitePublished or InvitePublishFailed, read by
        // wait_for_publication below. The queue must not be drained in between, or that answer
        // would be lost.
        auto ready = send_peer_event(ev::InviteReady{std::move(*text), invite->expires_at * 1000}, link.events);
        co_await std::move(ready);
        auto said3 = status(link, {LinkStep::Offering});
        co_await std::move(said3);

        // Lives here because wait_for_publication holds a reference to it until it has been
        // awaited.
        LinkFault publish_fault;
        auto publication = wait_for_publication(link, publish_fault);
        const Publish published = co_await std::move(publication);
        if (published == Publish::Cancelled) co_return cancelled();
        if (published == Publish::Failed) {
            // Copied before the status below moves publish_fault away; last_fault is also what the
            // final return reports.
            link.last_fault = publish_fault;
            log_line("[peer] host: invite publish failed: " + publish_fault.detail + "\n");
            auto said4 = status(link, {LinkStep::OfferFailed, n, of, std::move(publish_fault)});
            co_await std::move(said4);
            if (n < of) {
                co_await pause(link.args.timing.publish_retry);
                continue;
            }
            co_return ended(link.last_fault);
        }

        co_await pause(link.args.timing.published_settle);
        auto said5 = status(link, {LinkStep::Waiting});
        co_await std::move(said5);
        auto waiting = wait_for_guest(link, *node, *invite);
        auto accepted = co_await std::move(waiting);
        if (!accepted) co_return cancelled();
        // Two layers: the outer optional is empty on cancellation, the Result inside holds the
        // session or the error. Hence the double dereference on success.
        if (*accepted) {
            log_line("[peer] host: peer joined the room (attempt " + attempt + ")\n");
            co_return std::move(**accepted);
        }
        link.last_fault = fault_at(accepted->error(), link.relay);
        log_line("[peer] host: accept failed (attempt " + attempt + "): " + link.last_fault.detail + "\n");
        auto said6 = status(link, {LinkStep::TryFailed, n, of, link.last_fault});
        co_await std::move(said6);
        if (worth_retrying(link.last_fault) && n < of) {
            co_await pause(link.args.timing.relay_drop_retry);
            continue;
        }
        co_return ended(link.last_fault);
    }
    co_return ended(link.last_fault);
}

namespace {

// The host's key is what the invite names; a guest that knows the peer's key takes no invite
// naming another, whoever posted it on the backend.
std::optional<LinkFault> foreign_host_key(const LinkContext& link, const tessaloy::Invite& invite) {
    const auto& expected = link.args.expected_peer_key;
    // Without an expected key, any host key is accepted.
    if (!expected || invite.host_pk == *expected) return std::nullopt;
    return fault_of(tessaloy::TransportError::identity("invite host key does not match the expected peer key"));
}

runtime::Task<void> join_into(tessaloy::Node node, tessaloy::Invite invite,
                              runtime::Sender<tessaloy::Result<tessaloy::Session>> out) {
    auto joining = node.connect_peer(std::move(invite));
    auto joined = co_await std::move(joining);
    out.send(std::move(joined));
}

// A join, or the newer invite that ends it: a host that started again waits in another room,
// while the room of the invite being joined may stay empty for the whole relay wait.
struct Join {
    // join_or_newer fills exactly one of the two fields, so once `newer` is found empty, `joined`
    // can be dereferenced.
    std::optional<tessaloy::Result<tessaloy::Session>> joined;
    std::optional<std::string> newer;  // given up for this invite
};

// Step 8 of a guest try, reading commands meanwhile: nothing (Shutdown, or every sender gone),
// the join's outcome, or the newest invite delivered while it ran. Other commands are dropped.
runtime::Task<std::optional<Join>> join_or_newer(LinkContext& link, const tessaloy::Node& node, tessaloy::Invite invite) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    auto channel = runtime::make_channel<tessaloy::Result<tessaloy::Session>>();
    auto outcome = std::move(channel.second);
    AbortOnExit join{runtime::spawn(ex, join_into(node, std::move(invite), std::move(channel.first)))};
    for (;;) {
        auto either = runtime::on_strand(outcome.wait_ready() || link.commands.wait_ready());
        auto woken = co_await std::move(either);
        // A finished join wins over an invite that arrived at the same moment. If that join
        // failed, the invite is still queued and guest_attempts picks it up after its retry pause.
        if (auto result = outcome.try_recv()) co_return Join{std::move(*result), std::nullopt};
        if (woken.index() == 0) co_return Join{tessaloy::Result<tessaloy::Session>(
            std::unexpected(tessaloy::TransportError::session("join ended"))), std::nullopt};
        auto c = link.commands.try_recv();
        if (!c || std::holds_alternative<cmd::Shutdown>(*c)) co_return std::nullopt;
        // Returning destroys `join`, which aborts the running task. One invite is taken here;
        // those behind it are read by take_waiting at the start of the next round.
        if (auto* d = std::get_if<cmd::DeliverInvite>(&*c)) co_return Join{std::nullopt, std::move(d->invite)};
    }
}

runtime::Task<std::optional<std::string>> wait_for_invite(LinkContext& link) {
    // The other side's client offers the link once it runs with this chat's peer online.
    auto said7 = status(link, {LinkStep::Waiting});
    co_await std::move(said7);
    for (;;) {
        auto next = link.commands.recv();
        auto c = co_await std::move(next);
        if (!c || std::holds_alternative<cmd::Shutdown>(*c)) co_return std::nullopt;
        if (auto* d = std::get_if<cmd::DeliverInvite>(&*c)) {
            log_line("[peer] guest: invite received (" + std::to_string(d->invite.size()) + " chars)\n");
            co_return std::move(d->invite);
        }
        auto said8 = status(link, {LinkStep::StillWaiting});
        co_await std::move(said8);
    }
}

}  // namespace

// Each round takes an invite, lets it settle, parses it and joins. `pending` carries an invite
// over from the round before, either one that interrupted a join or one that came during the retry
// pause; without it the round waits for a delivery. Unreadable invites, foreign keys and failed
// joins lead to another round, while a relay that cannot be set ends the link.
runtime::Task<Attempt> guest_attempts(LinkContext& link) {
    std::uint32_t counter = 0;
    std::optional<std::string> pending;
    for (;;) {
        if (counter != UINT32_MAX) ++counter;
        // Rounds 1 to 24 run, and the 25th ends with the last fault recorded. A round given up for
        // a newer invite counts but records no fault.
        if (counter > guest_attempt_limit) co_return ended(link.last_fault);
        const std::string attempt = std::to_string(counter);
        // The exchange leaves `pending` empty, so an invite serves one round only. A plain move
        // would leave the optional engaged with a moved-from string.
        std::optional<std::string> current = std::exchange(pending, std::nullopt);
        if (!current) {
            auto waiting = wait_for_invite(link);
            current = co_await std::move(waiting);
            if (!current) co_return cancelled();
        }
        // Settle: join with the newest invite delivered within the pause.
        if (!take_waiting(link, &current)) co_return cancelled();
        co_await pause(link.args.timing.guest_settle);
        // The second look catches what came during the pause: with A in hand, B queued before it
        // and C arriving in it, the join uses C.
        if (!take_waiting(link, &current)) co_return cancelled();

        auto said9 = status(link, {LinkStep::Connecting, counter});
        co_await std::move(said9);
        auto invite = tessaloy::Invite::parse(*current);
        if (!invite) {
            link.last_fault = fault_of(invite.error());
            log_line("[peer] guest: unreadable invite: " + link.last_fault.detail + "\n");
            auto said10 = status(link, {LinkStep::OfferUnreadable});
            co_await std::move(said10);
            // The unreadable invite is not kept, so the next round waits for another delivery,
            // with no retry pause.
            continue;
        }
        auto node = tessaloy::Node::from_env();
        node.config = link.config;
        node.identity = link.identity;
        auto relayed = std::move(node).with_relay(link.relay);
        if (!relayed) co_return ended(relayed.error());

        tessaloy::Result<tessaloy::Session> joined = std::unexpected(tessaloy::TransportError::session(""));
        // A foreign key skips the join, yet counts as a failed try and goes through the same
        // status and pause below.
        if (auto foreign = foreign_host_key(link, *invite)) {
            link.last_fault = *foreign;
        } else {
            // The invite names the host's relay, which the join goes to.
            const std::string relay = invite->relay_url.value_or(link.relay);
            // The invite is moved away here, which is why `relay` was copied out first; fault_at
            // needs it if the join fails.
            auto joining = join_or_newer(link, *relayed, std::move(*invite));
            auto join = co_await std::move(joining);
            if (!join) co_return cancelled();
            if (join->newer) {
                log_line("[peer] guest: newer invite, leaving the join (attempt " + attempt + ")\n");
                // The next round starts with this invite straight away, without a TryFailed status
                // or the retry pause, though still with the settle pause.
                pending = std::move(join->newer);
                continue;
            }
            joined = std::move(*join->joined);
            if (joined) {
                log_line("[peer] guest: joined room (attempt " + attempt + ")\n");
                co_return std::move(*joined);
            }
            link.last_fault = fault_at(joined.error(), relay);
        }
        log_line("[peer] guest: join failed (attempt " + attempt + "): " + link.last_fault.detail + "\n");
        auto said11 = status(link, {LinkStep::TryFailed, counter, guest_attempt_limit, link.last_fault});
        co_await std::move(said11);
        co_await pause(link.args.timing.join_retry);
        // An invite that came during the pause starts the next round. Otherwise that round waits
        // for a new one, as an invite whose join failed is not tried again.
        if (!take_waiting(link, &pending)) co_return cancelled();
    }
}

}  // namespace quorvane::peer::detail
