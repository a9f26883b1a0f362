#pragma once
// What one realtime frame means. A table from the frame's type to its decoder turns the text the
// socket read into a typed value: a change notice (which live lists should fetch again), a typing
// notice, a call signal or a voice-link signal. A frame of a type no row names, or one its decoder cannot read, means
// nothing and is dropped before any receiver sees it.
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "records/value/budgeted_json.hpp"
#include "records/value/user_ref.hpp"

namespace quorvane::api {

//! The receivers a change notice wakes; one notice may wake several. Scoped receivers compare
//! their id with the notice's (`wakes` below).
enum class Wakes : std::uint16_t {
    None = 0,
    FriendLists = 1 << 0,       // friends, both request lists, suggestions, blocked users, social counters
    MemberPresence = 1 << 1,    // the rows that show the notice's user (friend, members, headers), or those in view
    ServerLists = 1 << 2,       // channels, members, roles and own rights of the server named
    Conversations = 1 << 3,     // the conversation list
    MyServers = 1 << 4,         // the user's server list
    Messages = 1 << 5,          // messages and pins of the notice's conversation
    VoiceRoom = 1 << 6,         // the participants of the notice's voice channel
    GroupKeys = 1 << 7,         // every group-key watch: members or their keys may have changed
    GroupKeyMessages = 1 << 8,  // the group-key watch of the notice's conversation
    Account = 1 << 9,           // the signed-in account itself (its staff role)
    MemberList = 1 << 10,       // the member list of any server (a presence notice naming nobody)
    Friends = 1 << 11,          // the friends list alone (a presence notice naming nobody)
};

constexpr Wakes operator|(Wakes a, Wakes b) {
    return static_cast<Wakes>(static_cast<std::uint16_t>(a) | static_cast<std::uint16_t>(b));
}
constexpr Wakes operator&(Wakes a, Wakes b) {
    return static_cast<Wakes>(static_cast<std::uint16_t>(a) & static_cast<std::uint16_t>(b));
}

//! Something a list shows changed on the backend.
struct ChangeNotice {
    Wakes wakes = Wakes::None;
    std::string conversation_id{};         // the frame's channel; "" when it had none
    std::optional<std::string> server_id{};  // the server the payload names; none: every server
    std::string user_id{};  // whose presence changed, for a presence notice that names someone
    //! What such a notice tells of the user as they are now, where it does.
    std::optional<std::string> display_name{};
    std::optional<std::string> avatar_key{};  // their picture's storage key ("": none)
    bool operator==(const ChangeNotice&) const = default;
};

//! Someone is typing in a conversation (the user's own frames included).
struct TypingNotice {
    std::string conversation_id{};
    UserRef user{};
    bool operator==(const TypingNotice&) const = default;
};

enum class CallSignalKind : std::uint8_t { Incoming, Answered, Declined, Ended, Ice };

//! A step of a one-to-one call. The texts the frame did not carry are empty.
struct CallSignal {
    CallSignalKind kind = CallSignalKind::Incoming;
    std::string call_id{};            // "call_id", "callId" or "id", the first non-empty text
    std::string peer_display_name{};  // an incoming call's caller
    std::string offer_sdp{};          // an incoming call's offer
    std::string answer_sdp{};         // an answered call's answer
    std::string candidate{};          // one ICE candidate of the peer (its JSON text)
    bool operator==(const CallSignal&) const = default;
};

enum class VoiceLinkSignalKind : std::uint8_t { Offer, Answer, Ice, End };

//! A step of a voice link between two members of a voice channel. The texts the frame did not
//! carry are empty.
struct VoiceLinkSignal {
    VoiceLinkSignalKind kind = VoiceLinkSignalKind::Offer;
    std::string channel{};     // the frame's channel, else the payload's conversation id
    std::string link_id{};     // "link_id", "linkId" or "id", the first non-empty text
    std::string offerer_id{};  // an offer's sender
    std::string sdp{};         // the offer or the answer (the JSON text of the description)
    std::string candidate{};   // one ICE candidate of the member (its JSON text)
    bool operator==(const VoiceLinkSignal&) const = default;
};

using RealtimeFrame = std::variant<ChangeNotice, TypingNotice, CallSignal, VoiceLinkSignal>;

//! What a frame may build. The decoders read the frame's members, its payload's and those of the
//! payload's "user": three levels of objects, no arrays (a decoder that reads deeper raises it).
//! A frame has a few dozen members, and texts of at most an offer's SDP: the caps leave room many
//! times over and hold what a frame of megabytes builds to about 2 MB.
inline constexpr JsonBudget frame_budget{.object_depth = 3, .members = 4096, .text = 4 * reply_string_limit};

//! The frame one text message of the socket carries. None for a message that is not a JSON object
//! with a non-empty string `type`, for "pong", for a type no row names, and for a payload that
//! its row cannot read (a typing notice that names no user).
//! Its values are built only as far as the decoders read them, within `frame_budget`: a message
//! that would build more is dropped with a log line.
std::optional<RealtimeFrame> read_realtime_frame(std::string_view text);
//! The same for a message held in blocks, as the socket holds one.
std::optional<RealtimeFrame> read_realtime_frame(const std::deque<char>& text);

//! The types the table names, in its order; a pattern ending in "." names every type it begins.
std::span<const std::string_view> realtime_frame_types();

//! Whether `notice` wakes a receiver of `receiver` started for `scope`: the server-list receivers
//! when the notice names that server or none, the message, voice and group-key message receivers
//! when its conversation is `scope`, the others whatever the scope.
bool wakes(const ChangeNotice& notice, Wakes receiver, std::string_view scope);

}  // namespace quorvane::api
