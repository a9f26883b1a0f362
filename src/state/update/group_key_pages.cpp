// A group key for the open conversation: its page as delivered, and the older messages kept
// sealed, are read again with it, and the composer's lines about getting the key end; a failure
// to get one says why there.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "crypto/group_key_use.hpp"
#include "state/conversation_ops.hpp"
#include "state/image_effects.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/page_contents.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {


// The lines that getting the key writes into the composer's error line; the key ends them.
bool is_group_key_line(const ChatLine& line) {
    return line.cause == ChatCause::SendKeyNotReady || line.cause == ChatCause::WaitingForKey ||
           line.cause == ChatCause::GroupEncryption;
}

}  // namespace

Effect group_key_arrived(AppState& state, const std::string& conversation_id) {
    auto& c = state.conversations;
    if (c.selected_conversation_id != conversation_id) return Effect::none();
    if (c.chat_line && is_group_key_line(*c.chat_line)) c.chat_line.reset();
    // A message sent before the key was here goes now, unless the user has changed its text since.
    Effect waiting_send = Effect::none();
    if (auto text = std::exchange(c.send_awaiting_key, std::nullopt);
        text && !c.editing_message_id && text::trim(c.composer_text) == *text)
        waiting_send = submit_composer(state);
    if (!c.delivered_page) return waiting_send;
    // From the page as delivered: rows that could not be read before the key now can.
    auto page = *c.delivered_page;
    decrypt_with_held_key(state, page);
    fill_author_images(state, page);
    follow_author_names(state, page);
    // Attachments whose keys were locked in the payload can be fetched now.
    auto media = page_media(page);
    c.page_intact = settled_prefix(page);
    // The older pages stay where the user scrolled them, their sealed messages read in place.
    const std::size_t older = std::min(c.older_count, c.messages.size());
    c.messages.resize(older);
    if (!c.older_sealed.empty()) {
        auto sealed = std::exchange(c.older_sealed, {});
        decrypt_with_held_key(state, sealed);
        fill_author_images(state, sealed);
        follow_author_names(state, sealed);
        auto older_media = page_media(sealed);
        media.insert(media.end(), std::make_move_iterator(older_media.begin()), std::make_move_iterator(older_media.end()));
        std::unordered_map<std::string_view, api::Message*> read;
        for (auto& m : sealed) read.emplace(m.id, &m);
        for (auto& shown : c.messages)
            if (const auto at = read.find(shown.id); at != read.end()) shown = std::move(*at->second);
    }
    c.messages.insert(c.messages.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    hide_expired_messages(state);
    return Effect::batch({std::move(waiting_send), fetch_missing_media(state, media)});
}

void group_key_failed(AppState& state, const msg::GroupKeyFailed& failed) {
    const auto& kind = state.conversations.selected_conversation_kind;
    if (!kind || !crypto::group_keyed_kind(*kind)) return;
    // A key that only another member's device can give is waited for (the client asks again on
    // its own); anything else is an error.
    const auto& f = failed.failure;
    if (f.kind == crypto::GroupKeyFailure::Kind::AwaitsAMember)
        state.conversations.chat_line = ChatLine{ChatCause::WaitingForKey};
    else if (f.call)
        state.conversations.chat_line = ChatLine{ChatCause::GroupEncryption, *f.call};
    else
        state.conversations.chat_line = ChatLine{ChatCause::GroupEncryption, f.text};
}

}  // namespace quorvane::update
