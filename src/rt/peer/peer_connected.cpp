// The connected link: one loop serves the keepalive, the application's commands and what the peer
// sends, and stops for good at the first failure, at Shutdown or when the commands end.
#include <random>

#include "rt/peer/peer_link_context.hpp"
#include "runtime/channel.hpp"
#include "runtime/select.hpp"
#include "runtime/timer.hpp"
#include "tessaloy/media.hpp"
#include "tessaloy/protocol.hpp"
#include "util/log.hpp"

namespace quorvane::peer::detail {

using namespace runtime::awaitable_operators;

namespace {

using tessaloy::AppMessage;
using Received = tessaloy::Result<AppMessage>;

struct Turn {
    enum Kind { Tick, Command, Message } kind = Tick;
    //! For a Message turn: whether `recv` returns at once, or why nothing came in time.
    tessaloy::Status readable{};
};

runtime::Task<Turn> tick_turn(runtime::Clock::time_point due) {
    co_await runtime::sleep_until(due);
    co_return Turn{Turn::Tick};
}
runtime::Task<Turn> command_turn(PeerCommandReceiver& commands) {
    co_await commands.wait_ready();
    co_return Turn{Turn::Command};
}
// A branch that finishes alongside the winner is dropped with its result, so the message branch
// only waits for a message and the loop receives it after the turn is taken; the command branch
// likewise only waits.
runtime::Task<Turn> message_turn(tessaloy::Session& session) {
    auto waiting = session.wait_ready();
    auto readable = co_await std::move(waiting);
    co_return Turn{Turn::Message, std::move(readable)};
}

// The message of a Message turn, there at once since the turn was taken with one waiting.
runtime::Task<Received> take_message(tessaloy::Session& session, const tessaloy::Status& readable) {
    if (!readable) co_return std::unexpected(readable.error());
    auto receiving = session.recv();
    auto received = co_await std::move(receiving);
    co_return received;
}

// Whichever is ready first; among several ready at once the order of starting picks, and it is
// drawn at random on each turn so that no source starves the others.
runtime::Task<Turn> next_turn(runtime::Clock::time_point keepalive, PeerCommandReceiver& commands, tessaloy::Session& session,
                              std::minstd_rand& random) {
    auto take = [](auto&& v) { return std::visit([](auto& t) { return std::move(t); }, v); };
    switch (random() % 3) {
        case 0: {
            auto race = runtime::on_strand(tick_turn(keepalive) || command_turn(commands) || message_turn(session));
            auto won = co_await std::move(race);
            co_return take(won);
        }
        case 1: {
            auto race = runtime::on_strand(command_turn(commands) || message_turn(session) || tick_turn(keepalive));
            auto won = co_await std::move(race);
            co_return take(won);
        }
        default: {
            auto race = runtime::on_strand(message_turn(session) || tick_turn(keepalive) || command_turn(commands));
            auto won = co_await std::move(race);
            co_return take(won);
        }
    }
}

std::string debug_rendering(const AppMessage& message) {
    std::string out(tessaloy::kind_name(message));
    std::visit(
        [&](const auto& m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, tessaloy::msg::Text>) out += " { text: \"" + m.text + "\" }";
            else if constexpr (std::is_same_v<M, tessaloy::msg::MediaStart>)
                out += " { stream_id: " + std::to_string(m.stream_id) + ", content_type: \"" + m.content_type + "\" }";
            else if constexpr (std::is_same_v<M, tessaloy::msg::Binary>)
                out += " { " + std::to_string(m.data.size()) + " bytes }";
        },
        message);
    return out;
}

// Reads a media stream after its MediaStart up to its MediaEnd, within the photo limit.
runtime::Task<std::expected<std::vector<std::uint8_t>, std::string>> photo_receive(tessaloy::Session& session) {
    std::vector<std::uint8_t> buffer;
    for (;;) {
        auto receiving = session.recv();
        auto received = co_await std::move(receiving);
        if (!received) co_return std::unexpected(received.error().to_string());
        if (auto* frame = std::get_if<tessaloy::msg::MediaFrame>(&*received)) {
            if (frame->data.size() > max_photo_bytes - buffer.size())
                co_return std::unexpected(std::string("photo larger than 25 MiB"));
            buffer.insert(buffer.end(), frame->data.begin(), frame->data.end());
            continue;
        }
        if (std::holds_alternative<tessaloy::msg::MediaEnd>(*received)) co_return buffer;
        if (std::holds_alternative<tessaloy::msg::Pong>(*received) ||
            std::holds_alternative<tessaloy::msg::SasAck>(*received))
            continue;
        co_return std::unexpected("unexpected during photo: " + debug_rendering(*received));
    }
}

runtime::Task<bool> emit(LinkContext& link, PeerEvent event) {
    auto sending = send_peer_event(std::move(event), link.events);
    co_await std::move(sending);
    co_return true;
}

//! One command; false when the loop stops.
runtime::Task<bool> handle_command(LinkContext& link, tessaloy::Session& session) {
    auto c = link.commands.try_recv();
    if (!c) {
        // Woken with nothing queued: every sender is gone.
        co_return false;
    }
    if (std::holds_alternative<cmd::Shutdown>(*c)) co_return false;
    if (auto* t = std::get_if<cmd::SendText>(&*c)) {
        AppMessage text = tessaloy::msg::Text{std::move(t->text)};
        auto sending = session.send(std::move(text));
        auto sent = co_await std::move(sending);
        if (sent) co_return true;
        auto failing = emit(link, ev::Error{{LinkFailure::SessionEnded, "send: " + sent.error().to_string()}});
        co_await std::move(failing);
        co_return false;
    }
    if (auto* p = std::get_if<cmd::SendPhoto>(&*c)) {
        if (p->data.size() > max_photo_bytes) {
            auto said1 = status(link, {LinkStep::PhotoTooLarge});
            co_await std::move(said1);
            co_return true;
        }
        auto sending = tessaloy::photo_send(session, p->data, std::move(p->content_type), p->width, p->height);
        auto sent = co_await std::move(sending);
        if (sent) co_return true;
        auto failing = emit(link, ev::Error{{LinkFailure::SessionEnded, "photo: " + sent.error().to_string()}});
        co_await std::move(failing);
        co_return false;
    }
    co_return true;  // invite commands mean nothing once connected
}

//! One message from the peer; false when the loop stops.
runtime::Task<bool> handle_message(LinkContext& link, tessaloy::Session& session, Received received) {
    // The peer's keepalives never come here: the session answers each with a Pong of the ping's
    // own bytes as it reads it, in order with this side's sends, and during a photo too.
    if (!received) {
        std::string detail = "session closed: " + received.error().to_string();
        log::line("Quorvane live link: " + detail);
        auto failing = emit(link, ev::Error{{LinkFailure::SessionEnded, std::move(detail)}});
        co_await std::move(failing);
        co_return false;
    }
    if (auto* t = std::get_if<tessaloy::msg::Text>(&*received)) {
        auto got = emit(link, ev::TextReceived{std::move(t->text)});
        co_await std::move(got);
    } else if (auto* b = std::get_if<tessaloy::msg::Binary>(&*received)) {
        if (tessaloy::is_utf8(b->data)) {
            auto got = emit(link, ev::TextReceived{std::string(tessaloy::as_text(b->data))});
            co_await std::move(got);
        }
    } else if (auto* start = std::get_if<tessaloy::msg::MediaStart>(&*received)) {
        auto receiving = photo_receive(session);
        auto photo = co_await std::move(receiving);
        if (start->kind != tessaloy::MediaKind::Photo) co_return true;
        if (!photo) {
            auto failing = emit(link, ev::Error{{LinkFailure::SetupFailed, "photo recv: " + photo.error()}});
            co_await std::move(failing);
            co_return false;
        }
        auto got = emit(link, ev::PhotoReceived{std::move(*photo), start->content_type});
        co_await std::move(got);
    }
    co_return true;
}

}  // namespace

runtime::Task<void> connected_loop(LinkContext& link, tessaloy::Session& session) {
    const auto& info = session.info();
    // The safety code is the pair's: made of both static keys, so it reads the same on both sides
    // and at every session, and changes only with a key. A session without keys has only its own.
    const std::string code = info.local_static && info.remote_static
                                 ? tessaloy::pair_emoji_fingerprint(*info.local_static, *info.remote_static, 5)
                                 : tessaloy::emoji_fingerprint(info.handshake_hash, 5);
    ev::Connected connected{code,
                            std::string(tessaloy::link_mode_text(session.mode())),
                            info.remote_static ? tessaloy::short_fingerprint(*info.remote_static) : "unknown"};
    auto announcing = emit(link, std::move(connected));
    co_await std::move(announcing);

    const auto& timing = link.args.timing;
    std::minstd_rand random(std::random_device{}());
    // The first ping goes at once, each next one a period after the one before.
    runtime::Clock::time_point next_ping = runtime::Clock::now();
    // The ping not yet answered by any word of the peer, and when it went.
    std::optional<runtime::Clock::time_point> unanswered;
    for (;;) {
        // While a ping waits for its answer the turn comes at the answer's own deadline, not at
        // the next ping's: a tick a little short of the bound would wait a whole period more.
        const auto due = unanswered ? *unanswered + timing.keepalive_answer : next_ping;
        auto waiting = next_turn(due, link.commands, session, random);
        Turn turn = co_await std::move(waiting);
        bool go_on = true;
        if (turn.kind == Turn::Tick && unanswered) {
            // A connection that stops answering is dead, though nothing said so: the relay or a
            // network between may hold it open without carrying anything.
            auto failing = emit(link, ev::Error{{LinkFailure::SessionEnded, "keepalive: no answer from the peer"}});
            co_await std::move(failing);
            go_on = false;
        } else if (turn.kind == Turn::Tick) {
            unanswered = runtime::Clock::now();
            next_ping = runtime::next_tick_due(next_ping, *unanswered, timing.keepalive);
            AppMessage ping = tessaloy::msg::Ping{};
            auto pinging = session.send(std::move(ping));
            auto pinged = co_await std::move(pinging);
            if (!pinged) {
                auto failing = emit(link, ev::Error{{LinkFailure::SessionEnded, "keepalive: " + pinged.error().to_string()}});
                co_await std::move(failing);
                go_on = false;
            }
        } else if (turn.kind == Turn::Command) {
            auto handling = handle_command(link, session);
            go_on = co_await std::move(handling);
            // Nothing was read while a command ran (a photo takes a while): the answer's time
            // starts again now.
            if (unanswered) unanswered = runtime::Clock::now();
        } else {
            auto taking = take_message(session, turn.readable);
            auto received = co_await std::move(taking);
            if (received) unanswered.reset();
            auto handling = handle_message(link, session, std::move(received));
            go_on = co_await std::move(handling);
        }
        if (!go_on) co_return;
    }
}

}  // namespace quorvane::peer::detail
