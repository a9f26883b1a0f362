// Conversations: the openers (a conversation of the list, the direct conversation with a
// friend, the support conversation), group creation, and the results of the open
// conversation's own calls. The list delivered by its live query is conversation_list.cpp.
#include <algorithm>
#include <utility>

#include "crypto/stores/trust_store.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/conversations.hpp"
#include "state/jobs/crypto.hpp"
#include "state/msg/conversations.hpp"
#include "state/msg/results.hpp"
#include "state/msg/settings.hpp"
#include "state/read_typing_effects.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/peer_handlers.hpp"
#include "state/update/server_opening.hpp"
#include "state/update/settings_area.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

// A conversation of the direct-message side becomes the open one: the typing signal of the one
// left is withdrawn (the effect returned), no server stays selected, and the sidebar shows the
// direct messages, where the conversation is drawn (a friend's "Message" leaves the Friends page).
Effect open_conversation(AppState& state, OpenedConversation opened) {
    Effect withdraw = withdraw_typing(state);
    open_conversation_view(state, std::move(opened));
    state.servers.selected_server_id.reset();
    state.navigation.section = SectionDirect;
    return withdraw;
}

// The message lifetime that follows `seconds` (0: none): off, 1 h, 24 h, 7 d and off again; a
// value from elsewhere starts the cycle at 1 h.
std::int64_t next_lifetime(std::int64_t seconds) {
    constexpr std::pair<std::int64_t, std::int64_t> steps[] = {{3600, 86400}, {86400, 604800}, {604800, 0}};
    for (const auto& [from, to] : steps)
        if (seconds == from) return to;
    return 3600;
}

Effect open_listed(AppState& state, msg::OpenConversation m) {
    const auto& list = state.conversations.conversations;
    const auto it = std::ranges::find(list, m.conversation_id, &api::Conversation::conversation_id);
    if (it == list.end()) return Effect::none();
    // Only a conversation with one other party has a peer: a backend may name one for a channel
    // too, whose messages would then pass for that friend's.
    const bool has_peer = it->kind != "channel" && it->kind != "voice" && it->kind != "group";
    OpenedConversation opening{it->conversation_id, it->kind, has_peer ? it->peer_user_id : std::nullopt, it->title};
    Effect withdraw = open_conversation(state, std::move(opening));
    // A channel listed among the conversations needs its key as much as a group does.
    return Effect::batch({std::move(withdraw), mark_read_effect(state, m.conversation_id),
                          conversation_store_effect(state), group_key_effect(state)});
}

// A notification's click: the Requests page for a friend request, else the conversation it
// tells of, in its own server for a channel, whichever server or page is shown now. A settings
// page or a profile drawn over the main view would hide it, so they close.
Effect open_notification_target(AppState& state, msg::OpenNotificationTarget m) {
    auto& opens = m.opens;
    if (!opens.friend_requests && !opens.conversation_id) return Effect::none();
    close_user_settings(state);
    state.servers.server_settings_open = false;
    state.servers.confirm_delete_server = false;
    state.profile = {};
    if (opens.friend_requests) {
        state.servers.server_to_open.reset();
        state.servers.channel_to_open.reset();
        return emit_message(SettingsMsg{msg::SetSidebarSection{SectionInvites}});
    }
    // A server learnt since the notification was shown (the list came later) serves as well.
    if (!opens.server_id) opens.server_id = channel_server(state, *opens.conversation_id);
    if (opens.server_id) return open_server(state, std::move(*opens.server_id), std::move(opens.conversation_id));
    return open_listed(state, msg::OpenConversation{std::move(*opens.conversation_id)});
}

Effect open_direct(AppState& state, msg::OpenDirectMessage m) {
    const auto& friends = state.friends.friends;
    const auto f = std::ranges::find(friends, m.user_id, &api::Friend::user_id);
    if (f == friends.end() || !can_call(state)) return Effect::none();
    const auto& conn = state.connection;
    auto call = job::session_call(ConversationTask::GetOrCreateDirect, conn.client, conn.session->token);
    job::with(call, "friendUserId", f->user_id);
    call.target_id = f->user_id;
    call.value = f->display_name;
    return Effect::task(ConversationJob{std::move(call)});
}

Effect opened_effects(AppState& state, Effect withdraw) {
    const std::string id = *state.conversations.selected_conversation_id;
    return Effect::batch({std::move(withdraw), mark_read_effect(state, id), conversation_store_effect(state)});
}

// A conversation opened or made here that the list does not hold yet has the list read now.
void ask_list_for(ConversationsState& c, std::string_view conversation_id) {
    if (!std::ranges::any_of(c.conversations, [&](const api::Conversation& conv) { return conv.conversation_id == conversation_id; }))
        ++c.list_asks;
}

Effect direct_opened(AppState& state, msg::DirectMessageOpened m) {
    if (!m.result) {
        state.conversations.messages_loading = false;
        state.conversations.chat_line = ChatLine{ChatCause::DirectNotOpened, std::move(m.result.error())};
        return Effect::none();
    }
    auto& r = *m.result;
    ask_list_for(state.conversations, r.conversation_id);
    // Asked for from a profile page: the conversation is where the user goes.
    state.profile = {};
    Effect withdraw = open_conversation(state, {std::move(r.conversation_id), "direct", std::move(r.user_id), std::move(r.title)});
    return opened_effects(state, std::move(withdraw));
}

Effect open_support(AppState& state, msg::OpenSupportDm m) {
    if (!can_call(state)) return Effect::none();
    const auto& conn = state.connection;
    // The title is the profile card's name; the card is not built yet, so it is empty.
    auto call = job::session_call(ConversationTask::OpenSupportDm, conn.client, conn.session->token);
    job::with(call, "peerUserId", m.user_id);
    call.target_id = std::move(m.user_id);
    return Effect::task(ConversationJob{std::move(call)});
}

Effect support_opened(AppState& state, msg::SupportDmOpened m) {
    if (!m.result) {
        state.conversations.chat_line = ChatLine{ChatCause::SupportNotOpened, std::move(m.result.error())};
        return Effect::none();
    }
    state.set_toast(ToastCause::SupportChatOpened);
    state.profile = {};
    auto& r = *m.result;
    ask_list_for(state.conversations, r.conversation_id);
    const auto selected_server = state.servers.selected_server_id;
    const bool loading = state.conversations.messages_loading;
    Effect withdraw = open_conversation(state, {std::move(r.conversation_id), "direct", std::move(r.user_id), std::move(r.title)});
    // This opener leaves the server selection and the loading flag as they were.
    state.servers.selected_server_id = selected_server;
    state.conversations.messages_loading = loading;
    return opened_effects(state, std::move(withdraw));
}

Effect create_group(AppState& state) {
    if (!can_call(state)) return Effect::none();
    auto& c = state.conversations;
    std::string name(text::trim(c.group_name_input));
    if (name.empty() || c.group_members.empty()) {
        c.group_error = GroupLine{GroupLine::Cause::Incomplete};
        return Effect::none();
    }
    const auto& conn = state.connection;
    // The members in byte order (the set keeps them so).
    api::BackendArray members(c.group_members.begin(), c.group_members.end());
    auto call = job::session_call(ConversationTask::CreateGroup, conn.client, conn.session->token);
    job::with(call, "name", name);
    job::with(call, "memberUserIds", std::move(members));
    call.value = std::move(name);
    return Effect::task(ConversationJob{std::move(call)});
}

Effect group_created(AppState& state, msg::GroupCreated m) {
    auto& c = state.conversations;
    if (!m.result) {
        c.group_error = GroupLine{GroupLine::Cause::CreateFailed, std::move(m.result.error())};
        return Effect::none();
    }
    c.group_create_open = false;
    c.group_name_input.clear();
    c.group_members.clear();
    c.group_error.reset();
    ask_list_for(c, m.result->conversation_id);
    // Only part of an opening: the composer and the rest of the view stay as they were.
    c.selected_conversation_id = std::move(m.result->conversation_id);
    c.selected_conversation_kind = "group";
    c.selected_peer_user_id.reset();
    c.selected_conversation_title = std::move(m.result->name);
    c.messages_loading = true;
    c.messages.clear();
    forget_older_pages(c);
    c.delivered_page.reset();
    c.pinned_messages.clear();
    c.conversation_overlay_open = false;
    state.servers.selected_server_id.reset();
    return group_key_effect(state);
}

struct ConversationsHandlers {
    AppState& state;

    // The read mark's outcome is not shown; the next conversation list tells the truth.
    Effect operator()(msg::MarkReadDone&) { return Effect::none(); }
    Effect operator()(msg::OpenConversation& m) { return open_listed(state, std::move(m)); }
    Effect operator()(msg::OpenNotificationTarget& m) { return open_notification_target(state, std::move(m)); }
    Effect operator()(msg::ChannelServerFound& m) { return notice_server_found(state, std::move(m)); }
    Effect operator()(msg::OpenDirectMessage& m) { return open_direct(state, std::move(m)); }
    Effect operator()(msg::DirectMessageOpened& m) { return direct_opened(state, std::move(m)); }
    Effect operator()(msg::OpenSupportDm& m) { return open_support(state, std::move(m)); }
    Effect operator()(msg::SupportDmOpened& m) { return support_opened(state, std::move(m)); }
    // The conversation arrives with the list, read for it; a failure lets the next friends
    // delivery ask again.
    Effect operator()(msg::DirectConversationEnsured& m) {
        if (!m.result)
            state.friends.direct_conversation_asked.erase(m.friend_user_id);
        else
            ask_list_for(state.conversations, *m.result);
        return Effect::none();
    }
    Effect operator()(msg::ToggleGroupCreate&) {
        state.conversations.group_create_open = !state.conversations.group_create_open;
        state.conversations.group_error.reset();
        return Effect::none();
    }
    Effect operator()(msg::GroupNameChanged& m) {
        state.conversations.group_name_input = std::move(m.text);
        return Effect::none();
    }
    Effect operator()(msg::ToggleGroupMember& m) {
        auto& members = state.conversations.group_members;
        if (!members.erase(m.user_id)) members.insert(std::move(m.user_id));
        return Effect::none();
    }
    Effect operator()(msg::CreateGroup&) { return create_group(state); }
    Effect operator()(msg::GroupCreated& m) { return group_created(state, std::move(m)); }
    Effect operator()(msg::ConversationStoreLoaded& m) {
        state.conversations.conversation_store = m.store;
        state.conversations.conversation_allows_storage = m.conversation_allows_storage;
        return Effect::none();
    }
    // "Verify" shows the code to compare; nothing is marked until the user says the peer sees it too.
    Effect operator()(msg::CompareVerifyCodes&) {
        state.peer.comparing_code = comparable_code();
        // A verified peer whose key changed gets a link with the new key to compare its code.
        const auto& peer = state.conversations.selected_peer_user_id;
        // The code compared is what the line about a friend's new key asks for.
        if (peer && state.peer.comparing_code) state.peer.key_news.erase(*peer);
        if (!state.peer.comparing_code && peer && peer_key_changed(state, *peer)) {
            state.peer.key_review.insert(*peer);
            state.peer.peer_link_said[*peer] = LinkSaid{LinkSaid::Kind::ComparingKey};
            if (is_cause(state.conversations.chat_line, ChatCause::KeyChanged)) state.conversations.chat_line.reset();
        }
        return Effect::none();
    }
    Effect operator()(msg::VerifyCodesDiffer&) {
        const auto compared = std::exchange(state.peer.comparing_code, std::nullopt);
        if (!compared) return Effect::none();
        // A changed key the user refused keeps the lock: its link goes, and so does the review.
        if (state.peer.key_review.erase(compared->peer_user_id) > 0) refuse_link(state, compared->peer_user_id);
        state.set_toast(ToastCause::NotVerified, true);
        return Effect::none();
    }
    Effect operator()(msg::VerifyCodesMatch&) {
        const auto compared = std::exchange(state.peer.comparing_code, std::nullopt);
        const auto now = comparable_code();
        // The code answered for must be the one the open conversation's link shows now: a link
        // that came up again since has another.
        if (!compared || !now || compared->peer_user_id != now->peer_user_id || compared->code != now->code)
            return Effect::none();
        const std::string& peer = now->peer_user_id;
        state.peer.key_review.erase(peer);
        const auto key = state.peer.peer_key_id.find(peer);
        // Recorded now, shown as verified once its job wrote the trust records.
        auto& verified = state.crypto.verified_peers;
        if (auto recorded = verified.record(peer, key->second, state.now.wall_ms); !recorded) {
            state.conversations.chat_line = ChatLine{ChatCause::VerificationNotSaved, recorded.error()};
            return Effect::none();
        }
        return Effect::task(CryptoJob{job::SaveVerification{state.local, verified, peer}});
    }
    //! The code of the open direct conversation's live link when it is worth comparing: a link
    //! without the peer's key reports "unknown", and marking that verified would vouch for every
    //! later keyless session.
    std::optional<PeerLinksState::CodeComparison> comparable_code() const {
        const auto& peer = state.conversations.selected_peer_user_id;
        if (!peer) return std::nullopt;
        const auto& p = state.peer;
        const auto key = p.peer_key_id.find(*peer);
        if (key == p.peer_key_id.end() || key->second.empty() || key->second == crypto::unknown_fingerprint)
            return std::nullopt;
        const auto code = p.peer_emoji_fingerprint.find(*peer);
        if (code == p.peer_emoji_fingerprint.end() || code->second.empty()) return std::nullopt;
        return PeerLinksState::CodeComparison{*peer, code->second};
    }
    Effect operator()(msg::StepDisappearingTime&) {
        const auto& open = state.conversations.selected_conversation_id;
        if (!open) return Effect::none();
        auto& ttl = state.settings.chat_ttl_seconds;
        const auto it = ttl.find(*open);
        const std::int64_t next = next_lifetime(it == ttl.end() ? 0 : it->second);
        if (next > 0) ttl[*open] = next;
        else ttl.erase(*open);
        return state.persist_settings();
    }
};

}  // namespace

Effect reduce_conversations(AppState& state, ConversationsMsg msg) { return std::visit(ConversationsHandlers{state}, msg); }

}  // namespace quorvane::update
