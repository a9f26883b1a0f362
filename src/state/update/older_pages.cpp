// Older pages of the open conversation, asked for when the list reaches its top: each comes
// before the list's oldest message, is decrypted as the live page is and goes above the list.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/group_key_use.hpp"
#include "crypto/history.hpp"
#include "state/conversation_ops.hpp"
#include "state/image_effects.hpp"
#include "state/jobs/messages.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/page_contents.hpp"
#include "state/update/written_order.hpp"

namespace quorvane::update {

Effect load_older_messages(AppState& state) {
    auto& c = state.conversations;
    const auto& conn = state.connection;
    if (!c.selected_conversation_id || !conn.session || !conn.client) return Effect::none();
    if (c.older_loading || c.messages_loading || c.messages.empty() || history_start_shown(c)) return Effect::none();
    c.older_loading = true;
    // By the backend's times: a message showing at its written time may stand first.
    const std::int64_t before = oldest_stored_time(c.messages);
    // The oldest message's own millisecond is asked for again: another message stamped in it
    // may not be in the list yet. Those the list holds are dropped when the page comes.
    const std::int64_t asked = c.older_strict ? before : before + 1;
    auto call = job::session_call(MessageTask::LoadOlder, conn.client, conn.session->token);
    job::with(call, "conversationId", api::BackendValue(*c.selected_conversation_id));
    job::with(call, "before", api::BackendValue(static_cast<double>(asked)));
    job::with(call, "limit", api::BackendValue(static_cast<double>(message_page_size)));
    call.target_id = *c.selected_conversation_id;
    call.value = std::to_string(before);
    return Effect::task(MessageJob{std::move(call)});
}

namespace {

// Decrypts an older page of a group-keyed conversation; without its key yet, the messages that
// stay unreadable are kept as delivered, so the key's arrival reads them where they stand.
void keep_sealed_copies(AppState& state, std::vector<api::Message>& page) {
    auto& c = state.conversations;
    const bool keyed = c.selected_conversation_kind && crypto::group_keyed_kind(*c.selected_conversation_kind);
    const bool key_held = state.crypto.group_keys && c.selected_conversation_id &&
                          state.crypto.group_keys->get(*c.selected_conversation_id);
    if (!keyed || key_held) {
        decrypt_with_held_key(state, page);
        return;
    }
    const std::vector<api::Message> delivered = page;
    decrypt_with_held_key(state, page);
    for (std::size_t i = 0; i < page.size(); ++i)
        if (page[i].sealed && !delivered[i].sealed && page[i].unopened != api::Unopened::No)
            c.older_sealed.push_back(delivered[i]);
}

}  // namespace

Effect older_messages_loaded(AppState& state, msg::OlderMessagesLoaded m) {
    auto& c = state.conversations;
    if (c.selected_conversation_id != m.conversation_id || !c.older_loading) return Effect::none();
    // A list emptied or replaced meanwhile (a clear, a key that read the page again) asks anew.
    if (c.messages.empty() || oldest_stored_time(c.messages) != m.before) {
        c.older_loading = false;
        return Effect::none();
    }
    if (!m.page) {
        c.older_loading = false;
        c.chat_line = ChatLine{ChatCause::OlderPageFailed, std::move(m.page.error())};
        return Effect::none();
    }
    if (c.selected_conversation_kind == "direct") {
        Effect job = decrypt_direct(state, *m.page, false);
        if (!job.is_none()) {
            c.older_ticket = c.decrypt_tickets;
            return job;
        }
    } else {
        keep_sealed_copies(state, *m.page);
    }
    return put_older_page(state, std::move(*m.page));
}

Effect put_older_page(AppState& state, std::vector<api::Message> page) {
    auto& c = state.conversations;
    if (!c.older_loading) return Effect::none();
    c.older_loading = false;
    const bool full = page.size() >= message_page_size;
    if (!full) c.history_start_reached = true;
    if (c.messages.empty()) return Effect::none();
    // Only what the list lacks: nothing newer than its oldest message, and of that message's
    // millisecond only the ones it does not hold (by the backend's times, wherever they show).
    const std::int64_t oldest = oldest_stored_time(c.messages);
    std::vector<std::string_view> held;
    for (const auto& m : c.messages)
        if (stored_time(m) == oldest) held.push_back(m.id);
    std::erase_if(page, [&](const api::Message& m) {
        return stored_time(m) > oldest || (stored_time(m) == oldest && std::ranges::find(held, m.id) != held.end());
    });
    drop_repeated_copies(page, c.messages);
    if (page.empty()) {
        if (!full || c.older_strict) return Effect::none();
        // A whole page of that one millisecond, all held: step past it rather than ask again.
        c.older_strict = true;
        return load_older_messages(state);
    }
    c.older_strict = false;
    fill_author_images(state, page);
    follow_author_names(state, page);
    auto media = page_media(page);
    c.older_count += page.size();
    c.messages.insert(c.messages.begin(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
    hide_expired_messages(state);
    return fetch_missing_media(state, media);
}

}  // namespace quorvane::update
