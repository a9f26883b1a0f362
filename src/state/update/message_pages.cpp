// The pages of the open conversation as they arrive: decrypted with the held key or by a direct
// page's job, shown with their media and mentions (page_contents.cpp). A group key's arrival
// reads the page again in group_key_pages.cpp.
#include <algorithm>
#include <iterator>
#include <set>

#include "crypto/group_key_use.hpp"
#include "state/conversation_ops.hpp"
#include "state/image_effects.hpp"
#include "state/jobs/crypto.hpp"
#include "state/msg/messages.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/page_contents.hpp"
#include "state/update/written_order.hpp"

namespace quorvane::update {

void drop_typists_who_wrote(ConversationsState& c, MonoClock::duration gone_window, MonoClock::time_point now) {
    std::erase_if(c.typing_gone, [&](const auto& gone) { return now - gone.second >= gone_window; });
    std::erase_if(c.typing_users, [&](const std::string& name) { return c.typing_gone.contains(name); });
}

namespace {

// Shows a decrypted page: the leading `kept` messages of the list stay as they are and the
// rest is `fresh`, made from `delivered` (the page as delivered, still encrypted).
Effect show_page(AppState& state, std::shared_ptr<const std::vector<api::Message>> delivered, std::size_t kept,
                 std::vector<api::Message> fresh) {
    auto& c = state.conversations;
    // The first page is history; a later one holds what arrived since, among it messages of
    // people the typing line lists.
    const bool first_page = c.messages_loading;
    if (std::exchange(c.page_failed, false) && is_cause(c.chat_line, ChatCause::PageFailed)) c.chat_line.reset();
    std::set<std::string, std::less<>> shown_ids;
    if (!first_page)
        for (const auto& shown : c.messages) shown_ids.insert(shown.id);
    c.messages_loading = false;
    fill_author_images(state, fresh);
    follow_author_names(state, fresh);
    Effect notice = page_notice(state, fresh, first_page);
    auto media = page_media(fresh);
    const std::size_t held = c.messages.size();
    const std::size_t intact = kept + settled_prefix(fresh);
    // Under older pages, what the live page moved past stays with them: the list keeps no gap.
    // So it does while the first older page is on its way: that page follows the oldest shown.
    if ((c.older_count > 0 || c.older_loading) && kept == 0 && !fresh.empty()) {
        const std::int64_t fresh_start = oldest_stored_time(fresh);
        while (c.older_count < c.messages.size() && stored_time(c.messages[c.older_count]) < fresh_start)
            ++c.older_count;
    }
    const std::size_t live_start = std::min(c.older_count, c.messages.size());
    c.messages.erase(c.messages.begin() + static_cast<std::ptrdiff_t>(live_start + kept), c.messages.end());
    c.messages.insert(c.messages.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    c.delivered_page = std::move(delivered);
    c.page_intact = intact;
    if (c.selected_peer_user_id) {
        if (auto live = state.peer.live_messages.find(*c.selected_peer_user_id); live != state.peer.live_messages.end())
            drop_matched_live_messages(live->second, c.messages);
    }
    if (c.messages.size() > held) ++c.scroll_to_latest;
    if (!first_page) {
        const auto now = state.now.mono;
        for (const auto& arrived : c.messages)
            if (!arrived.author_name.empty() && !shown_ids.contains(arrived.id)) c.typing_gone[arrived.author_name] = now;
        drop_typists_who_wrote(c, state.typing_periods.gone_window, now);
    }
    hide_expired_messages(state);
    return Effect::batch({std::move(notice), fetch_missing_media(state, media)});
}

}  // namespace

Effect decrypt_direct(AppState& state, std::vector<api::Message> messages, bool pinned) {
    auto history = direct_history(state);
    if (!history) return Effect::none();
    auto& c = state.conversations;
    const std::uint64_t ticket = ++c.decrypt_tickets;
    if (pinned) c.waiting_pins = ticket;
    return Effect::task(CryptoJob{job::DecryptDirectPage{state.local, std::move(*history), std::move(messages), ticket, pinned}});
}

Effect messages_loaded(AppState& state, msg::MessagesLoaded m) {
    auto& c = state.conversations;
    if (c.selected_conversation_id != m.conversation_id) return Effect::none();
    auto delivered = m.page ? std::move(m.page) : std::make_shared<const std::vector<api::Message>>(std::move(m.messages));
    if (c.selected_conversation_kind == "direct") {
        // Shown once its job decrypted it; the list shows the previous page meanwhile.
        Effect job = decrypt_direct(state, *delivered, false);
        if (job.is_none()) {
            std::vector<api::Message> page(*delivered);
            return show_page(state, std::move(delivered), 0, std::move(page));
        }
        c.waiting_page = ConversationsState::WaitingPage{c.decrypt_tickets, std::move(delivered)};
        return job;
    }
    // Which group keys are held is known once the vault is loaded (a job after sign-in): the
    // page waits for it rather than show its messages as unreadable meanwhile.
    if (c.selected_conversation_kind && crypto::group_keyed_kind(*c.selected_conversation_kind) &&
        state.connection.session && !state.crypto.vault_loaded) {
        c.waiting_page = ConversationsState::WaitingPage{0, std::move(delivered)};
        return Effect::none();
    }
    // The leading messages the list already shows as made from the page this one follows stay
    // as they are: a new message costs what it costs, not what the whole list costs.
    const bool follows = m.follows && m.follows == c.delivered_page.get();
    const std::size_t live = c.messages.size() - std::min(c.older_count, c.messages.size());
    const std::size_t kept = follows ? std::min({m.kept, c.page_intact, live, delivered->size()}) : 0;
    std::vector<api::Message> fresh(delivered->begin() + static_cast<std::ptrdiff_t>(kept), delivered->end());
    decrypt_with_held_key(state, fresh);
    return show_page(state, std::move(delivered), kept, std::move(fresh));
}

Effect show_page_waiting_for_vault(AppState& state) {
    auto& c = state.conversations;
    if (!c.waiting_page || c.waiting_page->ticket != 0) return Effect::none();
    auto delivered = std::move(c.waiting_page->delivered);
    c.waiting_page.reset();
    std::vector<api::Message> page(*delivered);
    decrypt_with_held_key(state, page);
    return show_page(state, std::move(delivered), 0, std::move(page));
}

Effect direct_page_decrypted(AppState& state, msg::DirectPageDecrypted m) {
    auto& c = state.conversations;
    show_store_notices(state, m.notices);
    if (c.selected_conversation_id != m.conversation_id) return Effect::none();
    drop_repeated_copies(m.messages);
    place_by_written_time(m.messages);
    if (m.pinned) {
        if (c.waiting_pins != m.ticket) return Effect::none();
        c.waiting_pins = 0;
        c.pinned_messages = std::move(m.messages);
        return Effect::none();
    }
    if (c.older_ticket != 0 && c.older_ticket == m.ticket) {
        c.older_ticket = 0;
        return put_older_page(state, std::move(m.messages));
    }
    // Only the newest page delivered is shown; an older one's decryption only filled the cache.
    if (!c.waiting_page || c.waiting_page->ticket != m.ticket) return Effect::none();
    auto delivered = std::move(c.waiting_page->delivered);
    c.waiting_page.reset();
    return show_page(state, std::move(delivered), 0, std::move(m.messages));
}

Effect messages_page_failed(AppState& state, msg::MessagesPageFailed m) {
    auto& c = state.conversations;
    // A refresh that fails under a page already shown leaves it as it is: the next one comes.
    if (c.selected_conversation_id != m.conversation_id || !c.messages_loading) return Effect::none();
    c.page_failed = true;
    c.chat_line = ChatLine{m.why};
    return Effect::none();
}

Effect retry_messages_page(AppState& state) {
    auto& c = state.conversations;
    if (!c.page_failed) return Effect::none();
    c.page_failed = false;
    if (is_cause(c.chat_line, ChatCause::PageFailed)) c.chat_line.reset();
    ++c.page_asks;
    return Effect::none();
}

Effect pinned_messages_loaded(AppState& state, msg::PinnedMessagesLoaded m) {
    auto& c = state.conversations;
    if (c.selected_conversation_id != m.conversation_id) return Effect::none();
    if (c.selected_conversation_kind == "direct" && direct_history(state))
        return decrypt_direct(state, std::move(m.messages), true);
    decrypt_with_held_key(state, m.messages);
    c.pinned_messages = std::move(m.messages);
    return Effect::none();
}

}  // namespace quorvane::update
