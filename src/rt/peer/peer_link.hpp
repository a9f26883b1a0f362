#pragma once
// The live link with one peer: one task that meets the peer through the relay (as host or guest),
// then carries chat texts and photos over the secure session. It takes commands from an
// unbounded channel and reports through a bounded channel of events, ending with `Closed`.
#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "net/peer/peer_link_types.hpp"
#include "runtime/bounded_channel.hpp"
#include "runtime/timer.hpp"
#include "tessaloy/bytes.hpp"

namespace quorvane::peer {

using PeerEventSender = runtime::BoundedSender<PeerEvent>;
using PeerEventReceiver = runtime::BoundedReceiver<PeerEvent>;
using PeerCommandReceiver = runtime::Receiver<PeerCommand>;

//! Room for this many undelivered events; the link waits while it is full.
inline constexpr std::size_t peer_event_capacity = 32;
//! The attachment limit of the upload path: no photo above it is sent or reassembled.
inline constexpr std::size_t max_photo_bytes = 25u * 1024u * 1024u;

//! The waits of the link. Tests may shorten them; the link ships with these.
struct PeerLinkTiming {
    //! A ping goes out this often, and the peer answers each one; a link that heard nothing of
    //! its peer for `keepalive_answer` after a ping counts as lost: with both, a cut link is
    //! noticed within 20 s of the peer's last word.
    runtime::Clock::duration keepalive = std::chrono::seconds(10);
    runtime::Clock::duration keepalive_answer = std::chrono::seconds(10);
    runtime::Clock::duration guest_settle = std::chrono::milliseconds(500);
    runtime::Clock::duration published_settle = std::chrono::milliseconds(400);
    runtime::Clock::duration publish_retry = std::chrono::seconds(1);
    runtime::Clock::duration relay_drop_retry = std::chrono::seconds(2);
    runtime::Clock::duration join_retry = std::chrono::seconds(1);
    //! After a session that met its peer ended under it, before the next link starts.
    runtime::Clock::duration rejoin_pause = std::chrono::seconds(1);
    std::chrono::seconds invite_lifetime{120};
};
inline constexpr PeerLinkTiming shipped_peer_timing{};

struct PeerLinkArgs {
    std::string own_user_id;
    std::string peer_user_id;
    //! The data folder holding the account's identity key file.
    std::filesystem::path data_dir;
    //! The peer's known static key (its published key): the only one the link accepts.
    std::optional<tessaloy::Key32> expected_peer_key;
    PeerLinkTiming timing = shipped_peer_timing;
};

//! Starts the link as a task of its own and returns its command sender. Nothing waits for the
//! task or aborts it: `Shutdown`, or dropping every command sender, ends it.
PeerLinkHandle spawn_peer_link(const runtime::Executor& executor, PeerLinkArgs args, PeerEventSender events);

//! The task body: the link, then its closing events.
runtime::Task<void> run_peer_task(PeerLinkArgs args, PeerEventSender events, PeerCommandReceiver commands);

//! Waits until the event channel takes the event; an event nobody receives any more is dropped.
runtime::Task<void> send_peer_event(PeerEvent event, const PeerEventSender& events);

}  // namespace quorvane::peer
