// What a page of the open conversation brings besides its rows: its media, the authors' images
// in server channels, the news it brings unless the window shows it, and the live
// messages it makes redundant.
#include <algorithm>
#include <cstdlib>

#include "crypto/group_key_use.hpp"
#include "state/conversation_ops.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/page_contents.hpp"
#include "util/mentions.hpp"

namespace quorvane::update {

namespace {

constexpr std::int64_t mention_window_ms = 120'000;
constexpr std::int64_t live_match_window_ms = 120'000;

}  // namespace

bool page_covers_live(const api::Message& stored, const api::Message& live) {
    // The stored copy of an outbox entry covers each echo of it, whenever it was stored.
    if (live.copy_id && stored.copy_id == live.copy_id) return true;
    if (stored.author_id != live.author_id || std::llabs(stored.sent_at - live.sent_at) >= live_match_window_ms)
        return false;
    const bool stored_photo = !stored.attachment_url.empty(), live_photo = !live.attachment_url.empty();
    if (stored_photo == live_photo && stored.body == live.body) return true;
    const bool captioned = stored_photo && !stored.body.empty() && stored.body != voice_note_marker;
    return captioned && (live_photo ? live.body.empty() : live.body == stored.body);
}

void fill_author_images(const AppState& state, std::vector<api::Message>& page) {
    const auto& kind = state.conversations.selected_conversation_kind;
    const auto& members = state.servers.members;
    if ((kind != "voice" && kind != "channel") || members.empty()) return;
    const MemberPlaces* places = member_places_of_list(state.servers);
    const auto member_of = [&](const std::string& id) -> const api::Member* {
        if (places == nullptr) {
            const auto m = std::ranges::find(members, id, &api::Member::user_id);
            return m == members.end() ? nullptr : &*m;
        }
        const auto at = find_member_place(*places, members.rows(), id);
        return at == no_member_place ? nullptr : &members[at];
    };
    for (auto& m : page) {
        if (!m.author_avatar_image_url.empty()) continue;
        const api::Member* member = member_of(m.author_id);
        if (member == nullptr) continue;
        if (!member->avatar_image_url.empty()) m.author_avatar_image_url = member->avatar_image_url;
        if (m.author_avatar_color.empty()) m.author_avatar_color = member->avatar_color;
    }
}

Effect page_notice(const AppState& state, const std::vector<api::Message>& page, bool first_page) {
    if (!state.connection.session) return Effect::none();
    const auto& c = state.conversations;
    if (!c.selected_conversation_id) return Effect::none();
    // The open conversation's news is told here, by the message itself, whether or not the window
    // shows it: the conversation list leaves it out, so one message makes one notification.
    const bool on_screen = conversation_on_screen(state, *c.selected_conversation_id);
    if (state.window.window_visible && on_screen) return Effect::none();
    const auto now = state.now.wall_ms;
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
    const api::Message* first_new = nullptr;
    for (const auto& m : page) {
        if (m.author_id == state.connection.session->user_id || m.kind == "call" || m.deleted) continue;
        if (std::llabs(now - m.sent_at) > mention_window_ms) continue;
        if (std::ranges::any_of(c.messages, [&](const api::Message& seen) { return seen.id == m.id; })) continue;
        if (shown_live(m)) continue;
        if (!first_new) first_new = &m;
        const bool mentioned = mentions::match_mentioned_members(m.body, names) ||
                               (everyone_counts && mentions::mentions_everyone(m.body));
        if (!mentioned) continue;
        return notify_effect(state, m.author_name + " mentioned you", mentions::flatten_newlines(m.body, 140),
                             c.selected_conversation_id);
    }
    // Other news is told only where the window does not show the conversation at all, as for any
    // conversation not shown. The first page is history, and a direct message is told by the
    // live link that brought it.
    if (!first_new || on_screen || first_page || c.selected_conversation_kind == "direct") return Effect::none();
    const auto& id = *c.selected_conversation_id;
    const auto& channels = state.servers.channels;
    if (const auto ch = std::ranges::find(channels, id, &api::Channel::conversation_id); ch != channels.end() && ch->muted)
        return Effect::none();
    const auto& list = c.conversations;
    const auto listed = std::ranges::find(list, id, &api::Conversation::conversation_id);
    const std::string name = conversation_name(state, id, listed != list.end() ? listed->title : c.selected_conversation_title.value_or(""));
    return notify_effect(state, "Quorvane", "New message \u00b7 " + name, id);
}

std::vector<MediaItem> page_media(const std::vector<api::Message>& page) {
    std::vector<MediaItem> items;
    items.reserve(page.size() * 2);
    for (const auto& m : page) {
        if (!m.encrypted || (m.att_key && m.att_nonce)) items.push_back({m.attachment_url, m.att_key, m.att_nonce});
        items.push_back({m.author_avatar_image_url, std::nullopt, std::nullopt, true});
    }
    return items;
}

std::size_t settled_prefix(const std::vector<api::Message>& messages) {
    const auto unread = std::ranges::find_if(messages, [](const api::Message& m) {
        return m.body == crypto::unable_to_decrypt || (m.reply_to && m.reply_to->snippet == crypto::unable_to_decrypt);
    });
    return static_cast<std::size_t>(unread - messages.begin());
}

void drop_matched_live_messages(std::vector<api::Message>& live, const std::vector<api::Message>& delivered) {
    std::erase_if(live, [&](const api::Message& m) {
        return std::ranges::any_of(delivered, [&](const api::Message& stored) { return page_covers_live(stored, m); });
    });
}

}  // namespace quorvane::update
