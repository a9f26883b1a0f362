#pragma once
// The status lines the window shows, made from the state's typed causes (one file per line:
// chat_lines, link_lines, call_lines, room_lines, device_lines, server_lines).
// Reducers set causes; they never write a text another area shows.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/device_failure.hpp"
#include "state/areas/call_line.hpp"
#include "state/areas/chat_line.hpp"
#include "state/areas/room_line.hpp"

namespace quorvane {
struct AppState;
}

namespace quorvane::status {

//! The line above the open conversation's composer; none while nothing is to be said.
std::optional<std::string> chat_text(const AppState& state);

//! The text of one cause as the state knows it now.
std::string chat_text(const AppState& state, const ChatLine& line);

//! What the live link with a peer says while it is not up (the header's pill, the line above
//! the composer): where its setup is, why it failed, or what is known of the peer.
std::string link_text(const AppState& state, std::string_view peer_id);
//! The header's pill for the open direct conversation: the ready link's encryption and how it
//! runs, else `link_text`.
std::string link_pill(const AppState& state);
//! The warning line above the open direct conversation's composer while its link is not up and
//! no other line speaks; empty otherwise.
std::string link_warning(const AppState& state);

//! What the row of a message waiting in the outbox says: saved here and not on the server yet,
//! or (`refused`) the backend's refusal in its own words, which the row offers to retry or remove.
struct OutboxMark {
    std::string text;
    bool refused = false;
    bool operator==(const OutboxMark&) const = default;
};
//! The marks of the outbox entries, by entry id: none for a copy of this run on its first way.
std::map<std::string, OutboxMark, std::less<>> outbox_marks(const AppState& state);

//! The text of one call cause as the state knows it now.
std::string call_text(const AppState& state, const CallLine& line);
//! Where the call is, or how the last one ended (`CallState::call_line`); none without a word.
std::optional<std::string> call_line_text(const AppState& state);
//! The call band: whom the ringing call is with, where the running call is; empty without a call.
std::string call_band(const AppState& state);

//! The text of one voice room cause.
std::string room_text(const RoomLine& line);
//! What a refused join or leave says on the server line and in the toast: the backend's own
//! words, which the room's line frames; a full room or a missing device as the room's line says it.
std::string room_refusal_text(const RoomLine& line);
//! The voice room's line: the refused join of the open channel while the user is not in it,
//! else the joined room's; none without a word.
std::optional<std::string> room_line_text(const AppState& state);
//! The server line (the sign-in view's and the header's) as the link is.
std::string server_text(const AppState& state);
//! The sign-in view's line; none while nothing is to be said.
std::optional<std::string> auth_text(const AppState& state);

//! Every text the lines can say: "{detail}" stands for a cause's detail, "{name}" for a name,
//! "{n}" and "{of}" for numbers, "{state}" for a connection's state. A chat cause whose text another catalogue makes has an empty row.
struct LineText {
    ChatCause cause;
    std::string_view text;
};
std::span<const LineText> chat_catalogue();
std::span<const std::string_view> link_catalogue();
std::span<const std::string_view> call_catalogue();
std::span<const std::string_view> server_catalogue();
//! What a voice room may say of its devices: a stream that did not open, devices missing at a join.
std::span<const std::string_view> device_catalogue();

//! The microphone, the speaker or both missing: what a call says before it starts, or (`for_room`)
//! what refuses a voice room's join.
std::string missing_devices_text(api::MissingDevices missing, bool for_room);
//! A microphone or speaker stream that did not open.
std::string device_text(const api::DeviceFailure& failure);
//! A voice note's microphone that did not open (its failure's device is the microphone), and the
//! rows those lines come from.
std::string voice_note_text(const api::DeviceFailure& failure);
std::span<const std::string_view> voice_note_catalogue();
//! The room's own rows; its device lines are the device catalogue's.
std::span<const std::string_view> room_catalogue();
//! Why the user's share stopped, as the conversation's line says it.
std::span<const std::string_view> share_catalogue();

}  // namespace quorvane::status
