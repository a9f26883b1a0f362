/*
 * Turns one realtime text message into a typed frame and decides which receivers a change notice
 * wakes. The text is parsed within a budget, its "type" selects the first matching row of a
 * constant table, and that row's decoder builds the result from the channel and the payload. A
 * step that cannot go on yields no frame. Many decoders are template instances whose argument
 * fixes the wake flags or the signal kind, which lets one function serve several rows. For
 * notices, `wakes` then compares those flags and the ids with a receiver.
 */
#include "records/frame_records.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

#include <nlohmann/json.hpp>

#include "records/value/budgeted_json.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/json_text_cut.hpp"
#include "records/value/value_readers.hpp"
#include "util/log.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

using Decode = std::optional<RealtimeFrame> (*)(std::string channel, const RestValue& payload);

// The decoder owns the channel text and may move it into the frame. The payload is only borrowed
// from a document that ends with read_frame, so whatever a frame keeps must be copied out.
struct Row {
    std::string_view type;  // ending in ".": every type that begins so
    Decode decode;
};

// "server_id" wins when present; a payload that names no server, or not as a text, concerns all.
std::optional<std::string> named_server(const RestValue& payload) {
    const RestValue* id = rest_member(payload, "server_id");
    if (!id) id = rest_member(payload, "serverId");
    // A "server_id" that is not a string does not fall back to "serverId": the notice then names
    // no server, and `wakes` lets it through to the ServerLists receivers of every server.
    if (!id || !id->is_string()) return std::nullopt;
    return id->get<std::string>();
}

// The flags are a template argument because `Decode` is a plain function pointer and cannot carry
// data of its own.
template <Wakes W>
std::optional<RealtimeFrame> notice(std::string channel, const RestValue&) {
    return ChangeNotice{W, std::move(channel), std::nullopt};
}

template <Wakes W>
std::optional<RealtimeFrame> server_notice(std::string channel, const RestValue& payload) {
    return ChangeNotice{W, std::move(channel), named_server(payload)};
}

// The first String of `keys` in the object, none when it holds none.
std::optional<std::string> text_of(const RestValue& object, std::initializer_list<const char*> keys) {
    // A key with another kind of value is passed over: a null "display_name" beside a
    // "displayName" of "Ann" gives "Ann". An empty string does count as found, which keeps an
    // emptied picture key apart from one not mentioned.
    for (const char* key : keys)
        if (const RestValue* v = rest_member(object, key); v && v->is_string()) return v->get<std::string>();
    return std::nullopt;
}

// A presence notice that names its user concerns only the rows that show them: they are looked
// up alone, with the name and picture it gives of them. One that names nobody (a name or picture
// may have changed) has the friends and the member lists read again. No list that presence does
// not change (requests, counters, blocked users, suggestions) is read for either.
std::optional<RealtimeFrame> presence(std::string channel, const RestValue& payload) {
    ChangeNotice notice{Wakes::MemberPresence, std::move(channel), std::nullopt};
    auto user = read_user_ref(payload);
    if (!user || user->user_id.empty()) {
        notice.wakes = notice.wakes | Wakes::Friends | Wakes::MemberList;
        return notice;
    }
    notice.user_id = std::move(user->user_id);
    const RestValue* about = rest_member(payload, "user");
    // The details come from the nested "user" object if there is one, otherwise from the payload
    // itself.
    if (!about || !about->is_object()) about = &payload;
    if (auto name = text_of(*about, {"display_name", "displayName"}))
        notice.display_name = std::string(text::first_scalars(*name, name_limit));
    notice.avatar_key = text_of(*about, {"avatar_storage_key", "avatarStorageKey"});
    return notice;
}

std::optional<RealtimeFrame> typing(std::string channel, const RestValue& payload) {
    auto user = read_user_ref(payload);
    if (!user) return std::nullopt;
    return TypingNotice{std::move(channel), std::move(*user)};
}

// The frame's channel is ignored. Each kind reads only its own texts, so Declined and Ended carry
// just the id, and an empty id does not drop the signal.
template <CallSignalKind K>
std::optional<RealtimeFrame> call(std::string, const RestValue& payload) {
    CallSignal signal{K, json_first_str(payload, {"call_id", "callId", "id"}), {}, {}};
    if constexpr (K == CallSignalKind::Incoming) {
        // The name goes into the call banner and a desktop notification: cut as every name is.
        signal.peer_display_name = std::string(text::first_scalars(
            json_first_string(payload, {"caller_display_name", "callerDisplayName", "peer_display_name", "peerDisplayName",
                                        "display_name"}),
            name_limit));
        signal.offer_sdp = json_first_string(payload, {"offer_sdp", "offerSdp"});
    }
    if constexpr (K == CallSignalKind::Answered) signal.answer_sdp = json_first_str(payload, {"answer_sdp", "answerSdp"});
    if constexpr (K == CallSignalKind::Ice) {
        signal.candidate = json_first_str(payload, {"candidate"});
        if (signal.candidate.empty()) return std::nullopt;  // nothing to apply
    }
    return signal;
}

template <VoiceLinkSignalKind K>
std::optional<RealtimeFrame> voice_link(std::string channel, const RestValue& payload) {
    VoiceLinkSignal signal{K, std::move(channel), json_first_str(payload, {"link_id", "linkId", "id"}), {}, {}, {}};
    if (signal.channel.empty()) signal.channel = json_first_str(payload, {"conversation_id", "conversationId"});
    if constexpr (K == VoiceLinkSignalKind::Offer) {
        signal.offerer_id = json_first_str(payload, {"offerer_id", "offererId", "from_user_id", "fromUserId"});
        signal.sdp = json_first_str(payload, {"offer_sdp", "offerSdp"});
    }
    if constexpr (K == VoiceLinkSignalKind::Answer) signal.sdp = json_first_str(payload, {"answer_sdp", "answerSdp"});
    // An empty candidate does not drop the frame here, unlike in `call`.
    if constexpr (K == VoiceLinkSignalKind::Ice) signal.candidate = json_first_str(payload, {"candidate"});
    return signal;
}

using enum Wakes;
// Only ServerLists is compared with the server the payload names. The other two flags wake their
// receivers whatever the scope.
constexpr Wakes server_change = ServerLists | Conversations | GroupKeys;  // "channel.", "member."
constexpr Wakes message_change = Messages | GroupKeyMessages;

// The first row that matches decides, so an exact type comes before a pattern that covers it.
constexpr auto rows = std::to_array<Row>({
    {"presence", presence},
    {"account.updated", notice<Account>},
    {"friend_request.", notice<FriendLists>},
    {"server.updated", server_notice<ServerLists | MyServers | GroupKeys>},
    {"member.join", server_notice<server_change | MyServers>},
    {"member.kick", server_notice<server_change | MyServers>},
    {"member.leave", server_notice<server_change | MyServers>},
    {"member.", server_notice<server_change>},
    {"channel.", server_notice<server_change>},
    {"message.new", notice<message_change | Conversations>},
    {"message.", notice<message_change>},
    {"reaction.", notice<Messages>},
    {"voice.join", notice<VoiceRoom>},
    {"voice.leave", notice<VoiceRoom>},
    {"voice.link.offer", voice_link<VoiceLinkSignalKind::Offer>},
    {"voice.link.answer", voice_link<VoiceLinkSignalKind::Answer>},
    {"voice.link.ice", voice_link<VoiceLinkSignalKind::Ice>},
    {"voice.link.end", voice_link<VoiceLinkSignalKind::End>},
    {"typing", typing},
    {"call.incoming", call<CallSignalKind::Incoming>},
    {"call.answered", call<CallSignalKind::Answered>},
    {"call.declined", call<CallSignalKind::Declined>},
    {"call.ended", call<CallSignalKind::Ended>},
    {"call.ice", call<CallSignalKind::Ice>},
});

// Derived from `rows` at compile time, so the two cannot drift apart. realtime_frame_types returns
// a view of this array, which lives as long as the program.
constexpr auto types = [] {
    std::array<std::string_view, rows.size()> out{};
    for (std::size_t i = 0; i < rows.size(); ++i) out[i] = rows[i].type;
    return out;
}();

// "member.join" stops at its own row and so also wakes MyServers, while "member.update" runs on to
// "member.". The dot belongs to the prefix, so plain "member" matches no row.
const Row* row_of(std::string_view type) {
    for (const Row& row : rows) {
        const bool pattern = row.type.ends_with('.');
        if (pattern ? type.starts_with(row.type) : type == row.type) return &row;
    }
    return nullptr;
}

// Each flag except None sits in exactly one of these three masks. A new flag left out of all three
// would never wake a receiver.
constexpr Wakes unscoped = FriendLists | Friends | MemberPresence | MemberList | Conversations | MyServers | GroupKeys | Account;
constexpr Wakes by_server = ServerLists;
constexpr Wakes by_conversation = Messages | VoiceRoom | GroupKeyMessages;

template <class Text>
std::optional<RealtimeFrame> read_frame(const Text& text) {
    auto parsed = parse_budgeted_json(text, frame_budget);
    if (!parsed) {
        // Only a message over budget is logged, by size and without its content; other refusals
        // are silent.
        if (parsed.error() == JsonRefusal::OverBudget)
            log::line("[realtime] dropped a message of " + std::to_string(text.size()) +
                      " bytes: it holds more members or text than a frame may");
        return std::nullopt;
    }
    if (!parsed->is_object()) return std::nullopt;
    const RestValue& json = *parsed;
    const RestValue* type = rest_member(json, "type");
    if (!type || !type->is_string()) return std::nullopt;
    const Row* row = row_of(type->get_ref<const std::string&>());
    if (!row) return std::nullopt;  // "pong" and "" among them

    std::string channel;
    // A missing or non-string channel stays empty instead of refusing the frame; voice_link then
    // looks for a conversation id in the payload.
    if (const RestValue* c = rest_member(json, "channel"); c && c->is_string()) channel = c->get<std::string>();
    // Takes the place of a missing payload, so decoders that need nothing from it still give their
    // notice.
    const RestValue absent;
    const RestValue* payload = rest_member(json, "payload");
    return row->decode(std::move(channel), payload ? *payload : absent);
}

}  // namespace

std::optional<RealtimeFrame> read_realtime_frame(std::string_view text) { return read_frame(text); }
std::optional<RealtimeFrame> read_realtime_frame(const std::deque<char>& text) { return read_frame(text); }

std::span<const std::string_view> realtime_frame_types() { return types; }

bool wakes(const ChangeNotice& notice, Wakes receiver, std::string_view scope) {
    // A receiver may hold several flags, and one that passes its rule is enough. For a
    // "member.kick" naming server "a", a ServerLists receiver scoped to "b" stays asleep, but one
    // that also holds Conversations wakes.
    const Wakes hit = notice.wakes & receiver;
    if ((hit & unscoped) != None) return true;
    if ((hit & by_server) != None && (!notice.server_id || *notice.server_id == scope)) return true;
    return (hit & by_conversation) != None && notice.conversation_id == scope;
}

}  // namespace quorvane::api
