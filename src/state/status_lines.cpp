#include "state/status_lines.hpp"

#include <algorithm>
#include <array>

#include "crypto/group_key_use.hpp"
#include "crypto/history.hpp"
#include "crypto/stores/trust_store.hpp"
#include "records/rules/presence.hpp"
#include "state/app_state.hpp"
#include "state/update/outbox.hpp"

namespace quorvane::status {

namespace {

using C = ChatCause;

// One row per cause, in the enum's order; "{detail}" is replaced by the cause's detail.
constexpr std::array<LineText, 23> chat_texts{{
    {C::Failed, "{detail}"},
    {C::ClearHistoryFailed, "Server history: {detail}"},
    {C::VerificationNotSaved, "Could not save verification: {detail}"},
    {C::OlderPageFailed, "Could not load older messages: {detail}"},
    {C::SendUnchecked, "Could not check whether the message was sent: {detail}"},
    {C::MaybeSent, "No answer from the server: the message may have been sent. Sending it again checks first."},
    {C::EditKeyNotReady, "Group key not ready \u2014 wait a moment and try again"},
    {C::SendKeyNotReady, crypto::group_key_not_ready},
    {C::WaitingForKey, crypto::waiting_for_key},
    {C::GroupEncryption, "Group encryption: {detail}"},
    {C::EditNotEncrypted, "Could not re-encrypt edited message"},
    {C::NotEncrypted, "Could not encrypt message"},
    {C::AttachmentTooLarge, "Attachment must be smaller than 5MB"},
    {C::MessageTooLong, "Message is too long (max 4000 characters)"},
    {C::LinkNotRunning, "Secure channel is not running"},
    {C::KeyChanged, crypto::security_key_changed},
    {C::PeerOffline, "{name} is offline \u2014 messages go while you are both online"},
    {C::LinkLine, "{detail}"},
    {C::OutboxFull, update::outbox_full_notice},
    {C::ShareStopped, "{detail}"},
    {C::StreamAudioMuted, "Peer muted your stream audio"},
    {C::RoomFailed, "{detail}"},
    {C::CallEnded, "{detail}"},
}};

constexpr bool in_enum_order() {
    for (std::size_t i = 0; i < chat_texts.size(); ++i)
        if (static_cast<std::size_t>(chat_texts[i].cause) != i) return false;
    return true;
}
static_assert(in_enum_order());

std::string filled(std::string_view pattern, std::string_view placeholder, std::string_view value) {
    std::string out(pattern);
    if (const auto at = out.find(placeholder); at != std::string::npos) out.replace(at, placeholder.size(), value);
    return out;
}

}  // namespace

std::span<const LineText> chat_catalogue() { return chat_texts; }

std::string chat_text(const AppState& state, const ChatLine& line) {
    const std::string_view pattern = chat_texts[static_cast<std::size_t>(line.cause)].text;
    switch (line.cause) {
        case C::PeerOffline: return filled(pattern, "{name}", line.detail);
        // A failure of the edit's own encryption says its reason after the line.
        case C::EditNotEncrypted: return line.detail.empty() ? std::string(pattern) : std::string(pattern) + ": " + line.detail;
        case C::CallEnded: return state.calls.failure_line.value_or(line.detail);
        default: return filled(pattern, "{detail}", line.detail);
    }
}

std::optional<std::string> chat_text(const AppState& state) {
    const auto& line = state.conversations.chat_line;
    if (!line) return std::nullopt;
    return chat_text(state, *line);
}

}  // namespace quorvane::status
