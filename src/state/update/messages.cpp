// Messages: the message list of the open conversation (decrypted pages, pins, reports, the
// image viewer), the composer's messages, and the actions on messages and on the whole chat.
#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>

#include "crypto/group_key_use.hpp"
#include "state/conversation_ops.hpp"
#include "state/image_effects.hpp"
#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/results.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/peer_handlers.hpp"
#include "util/mentions.hpp"

namespace quorvane::update {

namespace {

constexpr std::int64_t mention_window_ms = 120'000;
constexpr std::int64_t live_match_window_ms = 120'000;
constexpr std::string_view clear_request = "\x1e" "FWIGLBA_IOCYU_PWTUBHV" "\x1e";

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// In server channels a message without an author image takes the member's.
void fill_author_images(const AppState& state, std::vector<api::Message>& page) {
    const auto& kind = state.conversations.selected_conversation_kind;
    const auto& members = state.servers.members;
    if ((kind != "voice" && kind != "channel") || members.empty()) return;
    for (auto& m : page) {
        if (!m.author_avatar_image_url.empty()) continue;
        const auto member = std::ranges::find(members, m.author_id, &api::Member::user_id);
        if (member == members.end()) continue;
        if (!member->avatar_image_url.empty()) m.author_avatar_image_url = member->avatar_image_url;
        if (m.author_avatar_color.empty()) m.author_avatar_color = member->avatar_color;
    }
}

// While the window is hidden, the first new message that mentions the user is announced.
Effect mention_notice(const AppState& state, const std::vector<api::Message>& page) {
    if (state.window.window_visible || !state.connection.session) return Effect::none();
    const auto& c = state.conversations;
    const auto now = now_ms();
    const auto names = own_mention_names(state);
    const std::vector<api::Message>* live = nullptr;
    if (c.selected_peer_user_id) {
        if (auto found = state.peer.live_messages.find(*c.selected_peer_user_id); found != state.peer.live_messages.end())
            live = &found->second;
    }
    // A message already shown live (and announced then) is not announced again.
    const auto shown_live = [&](const api::Message& m) {
        return live && std::ranges::any_of(*live, [&](const api::Message& l) {
                   return l.author_id == m.author_id && l.body == m.body &&
                          std::llabs(l.sent_at - m.sent_at) < live_match_window_ms;
               });
    };
    const bool everyone_counts = c.selected_conversation_kind == "group" || c.selected_conversation_kind == "channel";
    for (const auto& m : page) {
        if (m.author_id == state.connection.session->user_id || m.kind == "call" || m.deleted) continue;
        if (std::llabs(now - m.sent_at) > mention_window_ms) continue;
        if (std::ranges::any_of(c.messages, [&](const api::Message& seen) { return seen.id == m.id; })) continue;
        if (shown_live(m)) continue;
        const bool mentioned = mentions::match_mentioned_members(m.body, names) ||
                               (everyone_counts && mentions::mentions_everyone(m.body));
        if (!mentioned) continue;
        return notify_effect(state, m.author_name + " mentioned you", mentions::flatten_newlines(m.body, 140));
    }
    return Effect::none();
}

// What a page shows besides text, in page order: each message's attachment (with the key and
// nonce that open an encrypted one), then its author's image. An encrypted attachment whose key
// is not known (not decrypted yet, or not decryptable) is left alone: fetched without its key,
// the ciphertext would be filed as the image for good.
std::vector<MediaItem> page_media(const std::vector<api::Message>& page) {
    std::vector<MediaItem> items;
    items.reserve(page.size() * 2);
    for (const auto& m : page) {
        if (!m.encrypted || (m.att_key && m.att_nonce)) items.push_back({m.attachment_url, m.att_key, m.att_nonce});
        items.push_back({m.author_avatar_image_url, std::nullopt, std::nullopt, true});
    }
    return items;
}

// A stored message covers a live one (an echo of the user's or a message received over the
// link) with the same author and body, an attachment on both or on neither, sent within 120 s.
bool covers(const api::Message& stored, const api::Message& live) {
    return stored.author_id == live.author_id && stored.body == live.body &&
           stored.attachment_url.empty() == live.attachment_url.empty() &&
           std::llabs(stored.sent_at - live.sent_at) < live_match_window_ms;
}

// The media of these messages that exist only on this machine.
void drop_local_media(ImageState& images, const std::vector<api::Message>& messages) {
    for (const auto& m : messages) {
        if (!m.attachment_url.starts_with(local_media_prefix)) continue;
        images.image_cache.erase(m.attachment_url);
        images.failed_image_urls.erase(m.attachment_url);
    }
}

// How many leading messages stand for the page's as they will stay: up to the first that could
// not be decrypted, which a later page may read with a key or a session that came meanwhile.
std::size_t settled_prefix(const std::vector<api::Message>& messages) {
    const auto unread = std::ranges::find_if(messages, [](const api::Message& m) {
        return m.body == crypto::unable_to_decrypt || (m.reply_to && m.reply_to->snippet == crypto::unable_to_decrypt);
    });
    return static_cast<std::size_t>(unread - messages.begin());
}

void apply_reaction(AppState& state, const msg::ReactionToggled& m) {
    auto& c = state.conversations;
    auto& messages = c.messages;
    // From the newest: people react to what they have just read.
    const auto newest_first = std::ranges::find(messages.rbegin(), messages.rend(), m.message_id, &api::Message::id);
    if (newest_first == messages.rend()) return;
    const auto message = std::prev(newest_first.base());
    // Changed here: the next page brings it as the backend has it.
    c.page_intact = std::min(c.page_intact, static_cast<std::size_t>(message - messages.begin()));
    auto& reactions = message->reactions;
    const auto r = std::ranges::find(reactions, m.emoji, &api::Reaction::emoji);
    if (r == reactions.end()) {
        reactions.push_back({m.emoji, 1, true});
    } else if (!r->reacted_by_me) {
        ++r->count;
        r->reacted_by_me = true;
    } else if (r->count >= 2) {
        --r->count;
        r->reacted_by_me = false;
    } else {
        reactions.erase(r);
    }
}

Effect clear_chat(AppState& state) {
    auto& c = state.conversations;
    const auto& kind = c.selected_conversation_kind;
    if (kind == "voice" || kind == "channel") {
        c.clear_chat_confirm = false;
        state.set_toast("Server channels can't be wiped this way");
        return Effect::none();
    }
    if (!can_call(state) || !c.selected_conversation_id || c.clearing_chat) return Effect::none();
    c.clear_chat_confirm = false;
    c.clearing_chat = true;
    c.chat_error.reset();
    const std::string conversation_id = *c.selected_conversation_id;
    // The peer clears its own copy when the live link carries the request; a link that is down
    // or whose key shows as changed is not told.
    if (kind == "direct" && c.selected_peer_user_id) {
        const std::string& peer = *c.selected_peer_user_id;
        const auto& p = state.peer;
        const auto up = p.peer_link_up.find(peer);
        const auto handle = p.peer_links.find(peer);
        if (up != p.peer_link_up.end() && up->second && handle != p.peer_links.end() && !peer_key_changed(state, peer))
            peer::send_peer_command(handle->second, peer::cmd::SendText{std::string(clear_request)});
    }
    Effect forget = clear_local_chat(state, conversation_id);
    const auto& conn = state.connection;
    return Effect::batch(
        {std::move(forget), Effect::task(MessageJob{job::ClearConversation{conn.client, conn.session->token, conversation_id}})});
}

Effect chat_cleared(AppState& state, msg::ChatCleared m) {
    auto& c = state.conversations;
    c.clearing_chat = false;
    if (!m.result) {
        // The error line belongs to the cleared chat; the toast says it wherever the user is.
        if (c.selected_conversation_id == m.conversation_id) c.chat_error = "Server history: " + m.result.error();
        state.set_toast("Local caches cleared");
        return Effect::none();
    }
    // What reached the cleared chat meanwhile goes too; whatever the user opened since stays.
    Effect forget = clear_local_chat(state, m.conversation_id);
    state.set_toast(std::move(*m.result));
    return forget;
}

template <class Job>
Effect message_task(Job job) {
    return Effect::task(MessageJob{std::move(job)});
}

struct MessagesHandlers {
    AppState& state;
    ConversationsState& c = state.conversations;

    // A lost typing signal only delays the others' typing line; nothing to show.
    Effect operator()(msg::TypingSent&) { return Effect::none(); }
    Effect operator()(msg::NotificationShown&) { return Effect::none(); }

    Effect operator()(msg::ToggleConversationOverlay&) {
        c.conversation_overlay_open = !c.conversation_overlay_open;
        return Effect::none();
    }
    Effect operator()(msg::MainViewInput1Changed& m) {
        c.report_target = std::move(m.message_id);
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction1&) {
        c.report_target.reset();
        return Effect::none();
    }
    Effect operator()(msg::ReportMessage& m) {
        c.report_target.reset();
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::ReportMessage, conn.client, conn.session->token);
        job::with(call, "messageId", std::move(m.message_id));
        job::with(call, "messageBody", std::move(m.body));
        job::with(call, "reason", std::move(m.reason));
        return message_task(std::move(call));
    }
    Effect operator()(msg::ReportMessageDone& m) {
        if (m.error)
            c.chat_error = std::move(*m.error);
        else
            state.set_toast("Reported to staff");
        return Effect::none();
    }
    Effect operator()(msg::MainViewInput4Changed& m) {
        c.image_viewer_key = std::move(m.media_key);
        return Effect::none();
    }
    Effect operator()(msg::DialogAction1&) {
        c.image_viewer_key.reset();
        return Effect::none();
    }
    Effect operator()(msg::PinMessage& m) { return pin(std::move(m.message_id), true); }
    Effect operator()(msg::UnpinMessage& m) { return pin(std::move(m.message_id), false); }
    // The pinned list follows through its live query; only a failure is shown.
    Effect operator()(msg::PinChangeDone& m) {
        if (m.error) state.set_toast(std::move(*m.error));
        return Effect::none();
    }

    Effect operator()(msg::MainViewInput2Changed& m) { return composer_text_changed(state, std::move(m.text)); }
    Effect operator()(msg::MainViewInput3Changed& m) { return mention_picked(state, m.name); }
    Effect operator()(msg::PickAttachmentImage&) { return Effect::task(MessageJob{job::PickAttachmentImage{state.desktop}}); }
    Effect operator()(msg::AttachmentImagePicked& m) { return attachment_picked(state, std::move(m.image)); }
    Effect operator()(msg::MainViewAction2&) {
        c.composer_attachment.reset();
        return Effect::none();
    }
    Effect operator()(msg::SubmitComposer&) { return submit_composer(state); }
    Effect operator()(msg::MessageSent& m) { return message_sent(state, std::move(m.error), m.maybe_sent); }
    Effect operator()(msg::SentChecked& m) { return sent_checked(state, std::move(m)); }

    Effect operator()(msg::MessageMenuAction& m) {
        c.editing_message_id = std::move(m.message_id);
        c.editing_encrypted = m.encrypted;
        c.composer_text = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction3&) {
        c.editing_message_id.reset();
        c.composer_text.clear();
        c.mention_suggestions.clear();
        return Effect::none();
    }
    Effect operator()(msg::MessageEdited& m) { return message_edited(state, std::move(m.error)); }
    Effect operator()(msg::MessageAction3& m) {
        c.reply_target = ReplyTarget{std::move(m.message_id), std::move(m.author), std::move(m.text)};
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction4&) {
        c.reply_target.reset();
        return Effect::none();
    }
    Effect operator()(msg::DeleteMessage& m) { return remove(std::move(m.message_id), false); }
    Effect operator()(msg::PurgeMessage& m) { return remove(std::move(m.message_id), true); }
    Effect operator()(msg::MessageDeleted& m) { return show_error(std::move(m.error)); }
    Effect operator()(msg::MessagePurged& m) { return show_error(std::move(m.error)); }
    Effect operator()(msg::CopyText& m) {
        state.set_toast("Copied to clipboard");
        state.window.ui_requests.emplace_back(CopyTextRequest{std::move(m.text)});
        return Effect::none();
    }
    Effect operator()(msg::ToggleReaction& m) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(MessageTask::ToggleReaction, conn.client, conn.session->token);
        job::with(call, "messageId", m.message_id);
        job::with(call, "emoji", m.emoji);
        call.target_id = std::move(m.message_id);
        call.value = std::move(m.emoji);
        return message_task(std::move(call));
    }
    // Applied only once the backend accepted it.
    Effect operator()(msg::ReactionToggled& m) {
        if (m.error)
            c.chat_error = std::move(*m.error);
        else
            apply_reaction(state, m);
        return Effect::none();
    }
    Effect operator()(msg::MainViewAction5&) {
        if (!c.clearing_chat) c.clear_chat_confirm = !c.clear_chat_confirm;
        return Effect::none();
    }
    Effect operator()(msg::ClearChat&) { return clear_chat(state); }
    Effect operator()(msg::ChatCleared& m) { return chat_cleared(state, std::move(m)); }

    Effect operator()(msg::MainViewBlockingAction1&) { return start_voice_note(state); }
    Effect operator()(msg::MainViewBlockingResult1& m) { return voice_note_started(state, std::move(m.error)); }
    Effect operator()(msg::MainViewBlockingAction2&) { return stop_voice_note(state); }
    Effect operator()(msg::MainViewBlockingResult2& m) { return voice_note_finished(state, std::move(m.wav)); }
    Effect operator()(msg::PlayCachedSound& m) { return play_cached_sound(state, m.media_key); }

    Effect pin(std::string message_id, bool on) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(on ? MessageTask::PinMessage : MessageTask::UnpinMessage, conn.client,
                                      conn.session->token);
        job::with(call, "messageId", std::move(message_id));
        return message_task(std::move(call));
    }
    Effect remove(std::string message_id, bool permanent) {
        if (!can_call(state)) return Effect::none();
        const auto& conn = state.connection;
        auto call = job::session_call(permanent ? MessageTask::PurgeMessage : MessageTask::RemoveMessage, conn.client,
                                      conn.session->token);
        job::with(call, "messageId", std::move(message_id));
        return message_task(std::move(call));
    }
    Effect show_error(std::optional<std::string> error) {
        if (error) c.chat_error = std::move(*error);
        return Effect::none();
    }
};

}  // namespace

Effect clear_local_chat(AppState& state, const std::string& conversation_id) {
    auto& c = state.conversations;
    const bool open = c.selected_conversation_id == conversation_id;
    // The peer of a direct chat: the open one's, else the conversation list's.
    std::optional<std::string> peer;
    if (open) {
        peer = c.selected_peer_user_id;
    } else if (const auto listed = std::ranges::find(c.conversations, conversation_id, &api::Conversation::conversation_id);
               listed != c.conversations.end() && listed->kind == "direct") {
        peer = listed->peer_user_id;
    }
    // The files go by a job, behind whatever the disk queue holds for this chat: a page being
    // decrypted leaves its cache, which this removes. The peer's decrypt cache holds this chat's
    // plaintexts; the ratchet session stays: it is the pair's key state, and a fresh one would
    // make the next messages unreadable.
    Effect forget = Effect::none();
    if (const auto& session = state.connection.session)
        forget = Effect::task(CryptoJob{job::ForgetLocalChat{state.local, session->user_id, conversation_id, peer}});
    if (c.unconfirmed_send && c.unconfirmed_send->conversation_id == conversation_id) c.unconfirmed_send.reset();
    // Only this conversation's live messages and local media: a peer's clear request reaches
    // no other chat.
    if (peer) {
        auto& live = state.peer.live_messages;
        if (auto found = live.find(*peer); found != live.end()) {
            drop_local_media(state.images, found->second);
            live.erase(found);
        }
    }
    if (!open) return forget;
    drop_local_media(state.images, c.messages);
    c.messages.clear();
    c.delivered_page.reset();
    // A page decrypted from before the clearing is not shown.
    c.waiting_page.reset();
    c.waiting_pins = 0;
    c.composer_attachment.reset();
    c.reply_target.reset();
    c.editing_message_id.reset();
    c.composer_text.clear();
    c.clear_chat_confirm = false;
    return forget;
}

void drop_typists_who_wrote(ConversationsState& c, MonoClock::time_point now) {
    std::erase_if(c.typing_gone, [&](const auto& gone) { return now - gone.second >= typing_gone_window; });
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
    std::set<std::string, std::less<>> shown_ids;
    if (!first_page)
        for (const auto& shown : c.messages) shown_ids.insert(shown.id);
    c.messages_loading = false;
    fill_author_images(state, fresh);
    Effect notice = mention_notice(state, fresh);
    auto media = page_media(fresh);
    const std::size_t held = c.messages.size();
    const std::size_t intact = kept + settled_prefix(fresh);
    c.messages.erase(c.messages.begin() + static_cast<std::ptrdiff_t>(kept), c.messages.end());
    c.messages.insert(c.messages.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    c.delivered_page = std::move(delivered);
    c.page_intact = intact;
    if (c.selected_peer_user_id) {
        if (auto live = state.peer.live_messages.find(*c.selected_peer_user_id); live != state.peer.live_messages.end())
            drop_matched_live_messages(live->second, c.messages);
    }
    if (c.messages.size() > held) ++c.scroll_to_latest;
    if (!first_page) {
        const auto now = MonoClock::now();
        for (const auto& arrived : c.messages)
            if (!arrived.author_name.empty() && !shown_ids.contains(arrived.id)) c.typing_gone[arrived.author_name] = now;
        drop_typists_who_wrote(c, now);
    }
    hide_expired_messages(state);
    return Effect::batch({std::move(notice), fetch_missing_media(state, media)});
}

// A direct conversation's page goes to the disk queue whole: its job reads the decrypt cache and,
// for what the cache lacks, the ratchet session.
Effect decrypt_direct(AppState& state, std::vector<api::Message> messages, bool pinned) {
    auto history = direct_history(state);
    if (!history) return Effect::none();
    auto& c = state.conversations;
    const std::uint64_t ticket = ++c.decrypt_tickets;
    if (pinned) c.waiting_pins = ticket;
    return Effect::task(CryptoJob{job::DecryptDirectPage{state.local, std::move(*history), std::move(messages), ticket, pinned}});
}

}  // namespace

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
    const std::size_t kept = follows ? std::min({m.kept, c.page_intact, c.messages.size(), delivered->size()}) : 0;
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
    if (m.pinned) {
        if (c.waiting_pins != m.ticket) return Effect::none();
        c.waiting_pins = 0;
        c.pinned_messages = std::move(m.messages);
        return Effect::none();
    }
    // Only the newest page delivered is shown; an older one's decryption only filled the cache.
    if (!c.waiting_page || c.waiting_page->ticket != m.ticket) return Effect::none();
    auto delivered = std::move(c.waiting_page->delivered);
    c.waiting_page.reset();
    return show_page(state, std::move(delivered), 0, std::move(m.messages));
}

void drop_matched_live_messages(std::vector<api::Message>& live, const std::vector<api::Message>& delivered) {
    std::erase_if(live, [&](const api::Message& m) {
        return std::ranges::any_of(delivered, [&](const api::Message& stored) { return covers(stored, m); });
    });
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

namespace {

constexpr std::string_view group_encryption_prefix = "Group encryption: ";

// The lines that getting the key writes into the composer's error line; the key ends them.
bool is_group_key_line(std::string_view line) {
    return line == crypto::group_key_not_ready || line == crypto::waiting_for_key ||
           line.starts_with(group_encryption_prefix);
}

}  // namespace

Effect group_key_arrived(AppState& state, const std::string& conversation_id) {
    auto& c = state.conversations;
    if (c.selected_conversation_id != conversation_id) return Effect::none();
    if (c.chat_error && is_group_key_line(*c.chat_error)) c.chat_error.reset();
    if (!c.delivered_page) return Effect::none();
    // From the page as delivered: rows that could not be read before the key now can.
    auto page = *c.delivered_page;
    decrypt_with_held_key(state, page);
    fill_author_images(state, page);
    // Attachments whose keys were locked in the payload can be fetched now.
    auto media = page_media(page);
    c.page_intact = settled_prefix(page);
    c.messages = std::move(page);
    hide_expired_messages(state);
    return fetch_missing_media(state, media);
}

void group_key_failed(AppState& state, const std::string& error) {
    const auto& kind = state.conversations.selected_conversation_kind;
    if (!kind || !crypto::group_keyed_kind(*kind)) return;
    // A key that only another member's device can give is waited for (the client asks again on
    // its own); anything else is an error.
    state.conversations.chat_error =
        crypto::awaits_a_member(error) ? std::string(crypto::waiting_for_key) : std::string(group_encryption_prefix) + error;
}

Effect reduce_messages(AppState& state, MessagesMsg msg) { return std::visit(MessagesHandlers{state}, msg); }

}  // namespace quorvane::update
