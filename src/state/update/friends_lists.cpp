#include "state/update/friends_lists.hpp"

#include <algorithm>
#include <utility>

#include "platform/desktop_notification.hpp"
#include "records/rules/presence.hpp"
#include "state/conversation_ops.hpp"
#include "state/image_effects.hpp"
#include "state/jobs/friends.hpp"
#include "state/msg/results.hpp"
#include "state/update/call_area.hpp"
#include "state/update/member_presence.hpp"
#include "state/update/outbox.hpp"
#include "state/update/people_presence.hpp"
#include "state/update/peer_handlers.hpp"

namespace quorvane::update {

namespace {

bool has_direct_conversation(const ConversationsState& c, const std::string& peer) {
    return std::ranges::any_of(c.conversations, [&](const api::Conversation& conv) {
        return conv.kind == "direct" && conv.peer_user_id && *conv.peer_user_id == peer;
    });
}

// Every online friend gets a direct conversation, asked for once: a friend already asked for
// waits for the conversation list rather than being asked again at every delivery, and nobody is
// asked for before the first conversation list has told who has one.
std::vector<Effect> ensure_direct_conversations(AppState& state) {
    std::vector<Effect> asks;
    const auto& c = state.connection;
    if (!c.client || !c.session || !state.conversations.conversations_seen) return asks;
    auto& asked = state.friends.direct_conversation_asked;
    for (const auto& f : state.friends.friends) {
        if (!api::is_online(f, state.now.wall_ms) || has_direct_conversation(state.conversations, f.user_id)) continue;
        if (!asked.insert(f.user_id).second) continue;
        auto call = job::session_call(FriendTask::EnsureDirectConversation, c.client, c.session->token);
        job::with(call, "friendUserId", f.user_id);
        call.target_id = f.user_id;
        asks.push_back(Effect::task(FriendsJob{std::move(call)}));
    }
    return asks;
}

template <class Range, class Field>
std::vector<std::string> urls_of(const Range& items, Field field) {
    std::vector<std::string> urls;
    urls.reserve(items.size());
    for (const auto& item : items) urls.push_back(item.*field);
    return urls;
}

std::string request_body(const api::IncomingFriendRequest& r) {
    const std::string who = r.from_display_name + " (@" + r.from_username + ")";
    if (!r.note.empty()) return who + ": " + r.note;
    return who + " wants to add you as a friend";
}

// The first delivered request that the current list lacks, when the list grew after the first
// delivery; none otherwise.
std::optional<api::IncomingFriendRequest> new_request(const FriendsState& f,
                                                      const std::vector<api::IncomingFriendRequest>& delivered) {
    if (!f.incoming_requests_seen || delivered.size() <= f.incoming_requests.size()) return std::nullopt;
    for (const auto& r : delivered) {
        const bool known = std::ranges::any_of(
            f.incoming_requests, [&](const api::IncomingFriendRequest& old) { return old.request_id == r.request_id; });
        if (!known) return r;
    }
    return std::nullopt;
}

// A link whose session ended and which waits for the friend, with no word yet that they left.
bool awaits_word_of_leaving(const AppState& state, const std::string& peer_id) {
    const auto& p = state.peer;
    const auto said = p.peer_link_said.find(peer_id);
    if (said == p.peer_link_said.end() || !said->second.session_lost || said->second.peer_left) return false;
    const auto up = p.peer_link_up.find(peer_id);
    return up == p.peer_link_up.end() || !up->second;
}

}  // namespace

void play_message_sound(const AppState& state) {
    const auto& session = state.connection.session;
    if (session && session->presence_status == "dnd") return;
    platform::play_notification_sound(state.settings.output_device);
}

Effect friends_loaded(AppState& state, msg::FriendsLoaded m) {
    if (!m.presence_read) {
        for (auto& f : m.friends) {
            const auto& held = state.friends.friends;
            const auto was = std::ranges::find(held, f.user_id, &api::Friend::user_id);
            if (was == held.end() || !f.presence.empty()) continue;
            f.presence = was->presence;
            f.last_seen_at = was->last_seen_at;
        }
    }
    std::vector<Effect> batch;
    batch.push_back(fetch_missing_images(state, urls_of(m.friends, &api::Friend::avatar_image_url)));
    // The friends whose presence turned offline with this delivery: the backend says they left,
    // unless the same outage cut this client too.
    std::vector<std::string> gone;
    const bool news = offline_word_is_news(state);
    for (const auto& f : m.friends) {
        const auto& old = state.friends.friends;
        const auto was = std::ranges::find(old, f.user_id, &api::Friend::user_id);
        if (!news || !reported_offline(f) || was == old.end()) continue;
        // A friend who left during the settling time is said gone at the first delivery after it.
        if (!reported_offline(*was) || awaits_word_of_leaving(state, f.user_id)) gone.push_back(f.user_id);
    }
    // A friend's new name or picture reaches their other rows at once: the member column, the
    // direct conversation's title, the messages shown.
    std::vector<msg::LookedUser> renamed;
    for (const auto& f : m.friends) {
        const auto& old = state.friends.friends;
        const auto was = std::ranges::find(old, f.user_id, &api::Friend::user_id);
        if (was != old.end() && (was->display_name != f.display_name || was->avatar_image_url != f.avatar_image_url))
            renamed.push_back({f.user_id, {}, 0, f.display_name, f.avatar_image_url});
    }
    const auto before = std::exchange(state.friends.friends, std::move(m.friends));
    take_member_profiles(state, renamed);
    retitle_direct_conversations(state.conversations, renamed);
    follow_author_names(state, state.conversations.messages);
    for (auto& ask : ensure_direct_conversations(state)) batch.push_back(std::move(ask));
    for (const auto& id : gone) batch.push_back(peer_went_offline(state, id));
    clear_stale_end_line(state);
    prune_peer_links(state);
    follow_published_keys(state, before);
    check_published_keys(state);
    batch.push_back(outbox_friends_read(state));
    return Effect::batch(std::move(batch));
}

Effect conversations_arrived(AppState& state) {
    std::erase_if(state.friends.direct_conversation_asked,
                  [&](const std::string& peer) { return has_direct_conversation(state.conversations, peer); });
    return Effect::batch(ensure_direct_conversations(state));
}

Effect incoming_requests_loaded(AppState& state, msg::IncomingRequestsLoaded m) {
    auto& f = state.friends;
    const auto announced = new_request(f, m.requests);
    f.incoming_requests_seen = true;
    auto urls = urls_of(m.requests, &api::IncomingFriendRequest::from_avatar_image_url);
    f.incoming_requests = std::move(m.requests);
    if (announced) {
        play_message_sound(state);
        // Shown in "dnd" too, and whether or not the window is visible.
        platform::show_desktop_notification("Friend request", request_body(*announced), {.friend_requests = true});
    }
    return fetch_missing_images(state, urls);
}

Effect outgoing_requests_loaded(AppState& state, msg::OutgoingRequestsLoaded m) {
    auto urls = urls_of(m.requests, &api::OutgoingFriendRequest::to_avatar_image_url);
    state.friends.outgoing_requests = std::move(m.requests);
    return fetch_missing_images(state, urls);
}

Effect suggestions_loaded(AppState& state, msg::SuggestionsLoaded m) {
    auto urls = urls_of(m.suggestions, &api::FriendSuggestion::avatar_image_url);
    state.friends.suggestions = std::move(m.suggestions);
    return fetch_missing_images(state, urls);
}

}  // namespace quorvane::update
