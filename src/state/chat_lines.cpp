// The open conversation's line above the composer, and the marks of the outbox's rows.
#include "state/app_state.hpp"
#include "state/line_words.hpp"
#include "state/status_lines.hpp"

namespace quorvane::status {

namespace {

using C = ChatCause;

// Bounds the list in chat_catalogue, so a cause added at the end of the enumeration has to be
// named here.
constexpr C last_cause = C::KeyElsewhere;
// "{detail}" is the cause's detail; a cause another line says has no words of its own here.
std::string_view chat_pattern(C cause) {
    // The result is a view, so each case must give text that outlives this call: a literal, or a
    // lasting pattern from link_failure_pattern or link_word. A string built here would be gone
    // before the caller reads it.
    switch (cause) {
        case C::SendFailed: return "Could not send the message: {detail}";
        case C::ClearHistoryFailed: return "Server history: {detail}";
        case C::VerificationNotSaved: return "Could not save verification: {detail}";
        case C::OlderPageFailed: return "Could not load older messages: {detail}";
        case C::SendUnchecked: return "Could not check whether the message was sent: {detail}";
        case C::MaybeSent:
            return "No answer from the server: the message may have been sent. Sending it again checks first.";
        case C::EditKeyNotReady: return "Group key not ready \u2014 wait a moment and try again";
        case C::SendKeyNotReady: return "Encrypting\u2026 group key not ready yet. Wait a second or reopen the chat.";
        case C::WaitingForKey: return "Waiting for this chat's key \u2014 a member who has it shares it when they are online";
        case C::GroupEncryption: return "Group encryption: {detail}";
        case C::EditNotEncrypted: return "Could not re-encrypt edited message";
        case C::NotEncrypted: return "Could not encrypt message";
        case C::AttachmentTooLarge: return "Attachment must be smaller than 5MB";
        case C::MessageTooLong: return "Message is too long (max 4000 characters)";
        case C::LinkNotRunning: return "Secure channel is not running";
        // Takes the link's own wording, so that the chat line and the link's line cannot come to
        // differ.
        case C::KeyChanged: return link_failure_pattern(peer::LinkFailure::KeyChanged);
        case C::PeerOffline: return link_word(LinkWord::Away);
        case C::LinkLine: return {};  // the link's text (link_text), for the peer in the detail
        case C::OutboxFull:
            return "The outbox is full: 100 messages or 50 MB wait for the server to store them. This one was not sent; "
                   "try again once they are stored.";
        case C::ShareStopped: return {};  // why the share stopped (share_pattern)
        case C::StreamAudioMuted: return "Peer muted your stream audio";
        case C::RoomFailed: return {};    // the room's failure (room_text)
        case C::CallEnded: return {};     // the call's end line (call_text)
        case C::LinkNotReady: return {};  // as LinkLine, also while the link sets up
        case C::CopyNotTaken: return "Saved here; the server did not take it yet \u2014 it is tried again";
        case C::PageFailed: return "Could not load the messages: {detail}";
        case C::EditFailed: return "Could not edit the message: {detail}";
        case C::DeleteFailed: return "Could not delete the message: {detail}";
        case C::PurgeFailed: return "Could not delete the message for good: {detail}";
        case C::ReportFailed: return "Could not report the message: {detail}";
        case C::ReactionFailed: return "Could not change the reaction: {detail}";
        case C::DirectNotOpened: return "Could not open the conversation: {detail}";
        case C::SupportNotOpened: return "Could not open the support chat: {detail}";
        case C::MuteFailed: return "Could not mute the channel: {detail}";
        case C::UnmuteFailed: return "Could not unmute the channel: {detail}";
        case C::HistorySettingFailed: return "Could not change this chat's history setting: {detail}";
        case C::CopyNotSealed: return "Sent, but its copy for the server's history could not be encrypted";
        case C::CopyPeerHasNoKey:
            return "Delivered live only: no copy was saved on the server, because the other side has no encryption key "
                   "there yet (they need to open Quorvane once).";
        case C::OwnKeyUnreadable: return link_failure_pattern(peer::LinkFailure::OwnKey);
        case C::VoiceNoteDevice: return {};  // the recorder's line (voice_note_text)
        case C::KeyNew:
            return "{name}'s security key changed (a new computer or a reinstall): compare the safety code again";
        case C::KeyElsewhere:
            return "Direct messages now go to this account's other computer, signed in later; sign in again here to "
                   "take them back";
    }
    return {};
}

// Why the open conversation's page did not come.
std::string_view page_failure_words(PageFailure failure) {
    // These are fragments, not sentences: chat_text puts them after "Could not load the messages:
    // ", which gives for instance "Could not load the messages: the server refused them". That is
    // why they start in lower case, have no full stop and can say "them" for the messages.
    switch (failure) {
        case PageFailure::NoAnswer: return "the server did not answer in time";
        case PageFailure::Refused: return "the server refused them";
        case PageFailure::TooLarge: return "the server's answer was too large to read";
        case PageFailure::Unreadable: return "the server's answer could not be read";
        case PageFailure::NotAsked: return "they could not be asked for";
    }
    return {};
}

}  // namespace

// Pairs each cause with its unfilled pattern. Causes that another line words are listed too, so a
// reader of the rows has to expect empty text.
std::span<const LineText> chat_catalogue() {
    // Built once, on the first call; the span handed out points into this vector, which must
    // therefore not change afterwards.
    static const std::vector<LineText> rows = [] {
        std::vector<LineText> all;
        for (const C cause : every_value<last_cause>()) all.push_back({cause, chat_pattern(cause)});
        return all;
    }();
    return rows;
}

// Maps an outbox entry's id to its mark. An entry that is neither refused nor tried in this run
// gets none, so a missing id means nothing to show: one refused, one tried and one untried entry
// give two marks. The refusal is tested first, so a refused entry never reads as merely waiting.
std::map<std::string, OutboxMark, std::less<>> outbox_marks(const AppState& state) {
    const auto& c = state.conversations;
    // With std::less<> the map can be searched by a string view, without building a string for
    // each lookup.
    std::map<std::string, OutboxMark, std::less<>> out;
    for (const auto& e : c.outbox) {
        // Refused: the backend's words; else waiting, once this run has tried the copy.
        if (e.refusal)
            out.emplace(e.id, OutboxMark{filled("Not stored: the server said \u201c{detail}\u201d", "{detail}", *e.refusal), true});
        else if (!c.outbox_untried.contains(e.id))
            out.emplace(e.id, OutboxMark{"Saved here, not on the server yet"});
    }
    return out;
}

// Fills the cause's pattern or, where that is empty, takes the words from the part of the state
// that holds them. An empty result means there is nothing to say at the moment; the overload that
// takes only the state turns it into no line.
std::string chat_text(const AppState& state, const ChatLine& line) {
    const std::string_view pattern = chat_pattern(line.cause);
    switch (line.cause) {
        // The detail is the name itself here, while for KeyNew it is a user id that goes through
        // peer_name.
        case C::PeerOffline: return filled(pattern, "{name}", line.detail);
        // A failure of the edit's own encryption says its reason after the line.
        case C::EditNotEncrypted: return line.detail.empty() ? std::string(pattern) : std::string(pattern) + ": " + line.detail;
        // The chat line records only that the call ended. The words are read from end_line each
        // time, so the line falls silent once end_line is cleared. RoomFailed and ShareStopped
        // depend on their own state in the same way.
        case C::CallEnded: return state.calls.end_line ? call_text(state, *state.calls.end_line) : std::string();
        case C::RoomFailed: return state.voice.room_failure ? room_text(*state.voice.room_failure) : std::string();
        // The recorder's failure travels in the line itself, so no other state is read.
        case C::VoiceNoteDevice: return voice_note_text(line.device);
        case C::KeyNew: return filled(pattern, "{name}", peer_name(state, line.detail));
        // The reason is the line's page value, not its detail.
        case C::PageFailed: return filled(pattern, "{detail}", page_failure_words(line.page));
        case C::ShareStopped: {
            const auto& why = state.calls.share.stopped_why;
            return why ? std::string(share_pattern(*why)) : std::string();
        }
        case C::LinkNotReady: {
            // Without any word from this peer's link the line says that it is not connected, where
            // LinkLine stays silent.
            if (!said_of(state, line.detail)) return std::string(link_word(LinkWord::NotConnected));
            return link_text(state, line.detail);
        }
        // Only what went wrong: the link's steps are the warning line's.
        case C::LinkLine: {
            // Null when nothing was said of this peer's link. When there is something but no
            // trouble in it, the result is empty as well.
            const LinkSaid* said = said_of(state, line.detail);
            if (!said) return {};
            return link_trouble(state, line.detail, *said).value_or(std::string());
        }
        // Covers the causes that take a {detail} and also those with fixed words, such as
        // MessageTooLong.
        default: return filled(pattern, "{detail}", line.detail);
    }
}

// Decides what the open conversation shows. A line about something else, such as a failed send,
// comes first; then news about keys, then what the link says. nullopt means that no line is drawn.
std::optional<std::string> chat_text(const AppState& state) {
    const auto& line = state.conversations.chat_line;
    // A friend's new key is said over what their link says, until the user compares the code.
    const bool link_said = !line || line->cause == C::LinkLine || line->cause == C::LinkNotReady;
    // Key news needs an open peer and a line that is absent or only about the link. With
    // SendFailed set, a peer in key_news still shows "Could not send the message: ..."; with
    // LinkLine set, the key news replaces it.
    if (const auto peer = open_peer(state); peer && link_said) {
        // Tested before key_news, so when both apply the account's other computer is what the user
        // reads about.
        if (state.crypto.key_elsewhere) return chat_text(state, ChatLine{C::KeyElsewhere});
        if (state.peer.key_news.contains(*peer)) return chat_text(state, ChatLine{C::KeyNew, *peer});
    }
    if (!line) return std::nullopt;
    std::string text = chat_text(state, *line);
    // A line can be set and still have no words, for example LinkLine when the link has no
    // trouble. It then counts as no line, not as a blank one.
    if (text.empty()) return std::nullopt;
    return text;
}

}  // namespace quorvane::status
