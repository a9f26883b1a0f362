// The conversation list as its live query delivers it: a new message elsewhere announced, the
// conversation on screen marked read once per new activity, direct conversations asked for where
// online friends lack one.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "state/conversation_ops.hpp"
#include "state/jobs/conversations.hpp"
#include "state/msg/conversations.hpp"
#include "state/msg/results.hpp"
#include "state/read_typing_effects.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/friends_lists.hpp"
#include "state/update/peer_handlers.hpp"
#include "state/update/server_area.hpp"

namespace quorvane::update {

namespace {

// The first conversation, in list order, whose activity grew since the last delivery (its id and
// title), the open conversation left out: its pages tell its news, by a mention's words where
// there is one. A conversation new to the list counts when its
// activity is newer than all the last delivery held: its first message, not one from before (a
// server just joined). A direct conversation's messages come over the live link, which announces
// them; its growth here is the stored copy of one already told. A conversation that grew and is
// not unread holds nothing the user has not seen: they wrote it themselves, in another session.
std::optional<std::pair<std::string, std::string>> announced(const AppState& state,
                                                             const std::vector<api::Conversation>& list) {
    const auto& c = state.conversations;
    if (!c.conversations_seen) return std::nullopt;
    std::int64_t newest = 0;
    for (const auto& [id, at] : c.conversation_activity) newest = std::max(newest, at);
    for (const auto& conv : list) {
        if (conv.kind == "direct" || !conv.unread || conv.conversation_id == c.selected_conversation_id) continue;
        const auto before = c.conversation_activity.find(conv.conversation_id);
        const std::int64_t was = before == c.conversation_activity.end() ? newest : before->second;
        if (was < conv.last_message_at) return std::pair{conv.conversation_id, conv.title};
    }
    return std::nullopt;
}

// Muted channels silence the announcement; the match goes by title.
bool muted_title(const AppState& state, const std::vector<api::Conversation>& list, const std::string& title) {
    return std::ranges::any_of(state.servers.channels, [&](const api::Channel& ch) {
        return ch.muted && std::ranges::any_of(list, [&](const api::Conversation& conv) {
                   return conv.title == title && conv.conversation_id == ch.conversation_id;
               });
    });
}

Effect ask_channel_names(AppState& state, std::string server_id) {
    auto call = server_call(state, ServerTask::ChannelNames);
    call.target_id = std::move(server_id);
    job::with(call, "serverId", api::BackendValue(call.target_id));
    return start(std::move(call));
}

bool is_channel_kind(const AppState& state, const std::string& id) {
    const auto& list = state.conversations.conversations;
    const auto it = std::ranges::find(list, id, &api::Conversation::conversation_id);
    return it != list.end() && (it->kind == "channel" || it->kind == "voice");
}

Effect tell_news(AppState& state, const std::string& id, const std::string& title) {
    auto& s = state.servers;
    // More news of the channel already waited for is told by that wait.
    if (s.notice_awaiting_name && s.notice_awaiting_name->conversation_id == id) return Effect::none();
    const bool shown = std::ranges::find(s.channels, id, &api::Channel::conversation_id) != s.channels.end();
    // A channel of a server not shown waits for that server's channels, which name it as it is
    // now, and, when nothing the client holds names that server, first for the channel's own
    // record; one such wait at a time, any other news told at once.
    if (!shown && !s.notice_awaiting_name && state.connection.session) {
        if (auto server = channel_server(state, id)) {
            s.notice_awaiting_name = ServersState::NameAwaited{id, *server, title};
            return ask_channel_names(state, std::move(*server));
        }
        if (is_channel_kind(state, id)) {
            s.notice_awaiting_name = ServersState::NameAwaited{id, {}, title};
            const auto& conn = state.connection;
            auto call = job::session_call(ConversationTask::LookUpServer, conn.client, conn.session->token);
            job::with(call, "conversationId", id);
            call.target_id = id;
            return Effect::task(ConversationJob{std::move(call)});
        }
    }
    return notify_effect(state, "Quorvane", "New message \u00b7 " + conversation_name(state, id, title), id);
}

}  // namespace

Effect notice_server_found(AppState& state, msg::ChannelServerFound m) {
    auto& awaited = state.servers.notice_awaiting_name;
    if (!awaited || !awaited->server_id.empty() || awaited->conversation_id != m.conversation_id)
        return Effect::none();
    // Without a server the news is told by the listed title, and its click opens the
    // conversation as the list holds it.
    if (m.server_id.empty()) {
        const auto waited = std::move(*awaited);
        awaited.reset();
        return notify_effect(state, "Quorvane", "New message \u00b7 " + waited.listed_title, waited.conversation_id);
    }
    awaited->server_id = m.server_id;
    return ask_channel_names(state, std::move(m.server_id));
}

Effect notice_named(AppState& state, const msg::ChannelsLoaded& m) {
    auto& awaited = state.servers.notice_awaiting_name;
    if (!awaited || awaited->server_id != m.server_id) return Effect::none();
    const auto waited = std::move(*awaited);
    awaited.reset();
    const auto ch = std::ranges::find(m.channels, waited.conversation_id, &api::Channel::conversation_id);
    if (ch != m.channels.end() && ch->muted) return Effect::none();
    const std::string& name = ch != m.channels.end() ? ch->name : waited.listed_title;
    return notify_effect(state, "Quorvane", "New message \u00b7 " + name, waited.conversation_id, waited.server_id);
}

Effect mark_shown_conversation_read(AppState& state) {
    auto& c = state.conversations;
    if (!c.selected_conversation_id || !conversation_on_screen(state, *c.selected_conversation_id))
        return Effect::none();
    const auto open = std::ranges::find(c.conversations, *c.selected_conversation_id, &api::Conversation::conversation_id);
    if (open == c.conversations.end() || !open->unread) return Effect::none();
    // Once per new activity.
    const auto mark = c.read_marks.find(open->conversation_id);
    const bool due = mark == c.read_marks.end() ? open->last_message_at > 0 : mark->second < open->last_message_at;
    if (!due) return Effect::none();
    c.read_marks[open->conversation_id] = open->last_message_at;
    return mark_read_effect(state, open->conversation_id);
}

Effect conversations_loaded(AppState& state, msg::ConversationsLoaded m) {
    auto& c = state.conversations;
    const auto news = announced(state, m.conversations);
    for (const auto& conv : m.conversations) c.conversation_activity[conv.conversation_id] = conv.last_message_at;
    c.conversations_seen = true;
    c.conversations = std::move(m.conversations);

    std::vector<Effect> effects;
    // Online friends still without a direct conversation get one asked for.
    if (Effect ensure = conversations_arrived(state); !ensure.is_none()) effects.push_back(std::move(ensure));
    if (news && !muted_title(state, c.conversations, news->second)) effects.push_back(tell_news(state, news->first, news->second));
    if (Effect read = mark_shown_conversation_read(state); !read.is_none()) effects.push_back(std::move(read));
    if (Effect offer = publish_invites_awaiting_chat(state); !offer.is_none()) effects.push_back(std::move(offer));
    if (effects.empty()) return Effect::none();
    if (effects.size() == 1) return std::move(effects.front());
    return Effect::batch(std::move(effects));
}

}  // namespace quorvane::update
