// The message search dialog ("Search messages & jump"): each edit of the query searches, and a
// hit opens the channel or conversation it was found in.
#include <algorithm>

#include "state/conversation_ops.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/conversations.hpp"
#include "state/msg/links.hpp"
#include "state/msg/servers.hpp"
#include "state/update/area.hpp"
#include "state/update/area_reducers.hpp"
#include "state/update/server_opening.hpp"
#include "state/update/window_area.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

constexpr std::size_t min_query_bytes = 2;

}  // namespace

void close_message_search(AppState& state) {
    auto& s = state.search;
    s.message_search_open = false;
    s.message_search_query.clear();
    s.message_search_results.clear();
}

Effect open_message_search(AppState& state) {
    if (!state.connection.session) return Effect::none();
    close_message_search(state);
    state.search.message_search_open = true;
    return Effect::none();
}

Effect message_search_changed(AppState& state, std::string query) {
    auto& s = state.search;
    s.message_search_query = std::move(query);
    if (text::trim(s.message_search_query).size() < min_query_bytes) {
        s.message_search_results.clear();
        return Effect::none();
    }
    if (!can_call(state)) return Effect::none();
    // The old hits stay until the answer comes.
    const auto& c = state.connection;
    auto call = job::session_call(MessageTask::SearchMessages, c.client, c.session->token);
    job::with(call, "query", s.message_search_query);
    call.value = s.message_search_query;
    return Effect::task(MessageJob{std::move(call)});
}

Effect message_search_result(AppState& state, msg::MessageSearchResult m) {
    auto& s = state.search;
    // Answers come in the order their requests finish: one for an older text (or for a search
    // closed since) would replace what the current text found.
    if (!s.message_search_open || m.query != s.message_search_query) return Effect::none();
    if (!m.result)
        state.set_toast(said_toast(ToastCause::Failed, std::move(m.result.error())));
    else
        s.message_search_results = std::move(*m.result);
    return Effect::none();
}

Effect jump_to_search_result(AppState& state, std::uint64_t index) {
    const auto& hits = state.search.message_search_results;
    if (index >= hits.size()) return Effect::none();
    std::string conversation_id = hits[index].conversation_id;
    close_message_search(state);
    const auto& channels = state.servers.channels;
    if (std::ranges::find(channels, conversation_id, &api::Channel::conversation_id) != channels.end())
        return reduce_servers(state, ServersMsg{msg::SelectChannel{std::move(conversation_id)}});
    // A channel of another server opens in its server, where it is drawn.
    if (auto server = channel_server(state, conversation_id))
        return open_server(state, std::move(*server), std::move(conversation_id));
    return reduce_conversations(state, ConversationsMsg{msg::OpenConversation{std::move(conversation_id)}});
}

}  // namespace quorvane::update
