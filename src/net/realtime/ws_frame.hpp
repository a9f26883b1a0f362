#pragma once
// What the realtime socket understands of the backend's messages, apart from the socket itself:
// its URL, publishing the frames it reads and its reconnect pacing. What a frame means is read in
// records/frame_records.hpp.
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "records/frame_records.hpp"
#include "runtime/broadcast.hpp"

namespace quorvane::ws {

//! Frames are kept for slow receivers up to this many; older ones are reported as lost.
inline constexpr std::size_t realtime_capacity = 256;

//! The application-level keep-alive: the socket's only outgoing message.
inline constexpr std::string_view ping_text = R"({"type":"ping"})";
inline constexpr std::chrono::seconds ping_period{15};
//! The backend answers each ping ("pong"); a socket that brought nothing this long after a ping
//! counts as lost: with the period, a cut is noticed within 25 s of the backend's last word.
inline constexpr std::chrono::seconds ping_answer_limit{10};

//! The longest message the socket reads; a longer one ends the connection, which reopens after
//! the reconnect wait.
inline constexpr std::size_t frame_limit = std::size_t{16} << 20;
//! The most bytes the socket reads in a second: a flood past it ends the connection as a message
//! over the limit does, so that reading it never holds a core for longer than the flood lasts.
inline constexpr std::size_t read_per_second = 2 * frame_limit;
//! A message is read and its long texts cut this much at a time: it is never held whole.
inline constexpr std::size_t read_piece = std::size_t{64} << 10;

inline constexpr std::chrono::milliseconds first_reconnect_delay{1000};
inline constexpr std::chrono::milliseconds max_reconnect_delay{30000};

//! "wss://host/ws?token=..." from the REST base URL (trailing "/" removed, token encoded).
std::string socket_url(std::string_view base_url, std::string_view token);

//! Reads one text message and publishes its frame, if it carries one, to the receivers of `events`.
void parse_frame(const runtime::Broadcast<api::RealtimeFrame>& events, std::string_view text);
//! The same for a message held in blocks, as the socket reads one: growing, it is never moved whole.
void parse_frame(const runtime::Broadcast<api::RealtimeFrame>& events, const std::deque<char>& text);

//! The wait after the next failed attempt: doubled, at most `max` (30 s in use).
std::chrono::milliseconds next_reconnect_delay(std::chrono::milliseconds current,
                                               std::chrono::milliseconds max = max_reconnect_delay);

}  // namespace quorvane::ws
