/*
 * Helpers over the app state for the open conversation and its messages: they prepare key, vault
 * and notification jobs, bring author names up to date, decrypt a page and tell where a
 * conversation belongs. Jobs are not run here but returned as effects for the caller. The
 * functions that take a page change it in place and leave the state alone. Whether a conversation
 * is a listed channel is decided in one place, shown_channel, on which the questions of
 * visibility, name and server all build.
 */
#include "state/conversation_ops.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"

namespace quorvane {

// None before there is a client and a session. The job carries the user id of the account signed
// in now, since the vault is unlocked for that account.
Effect unlock_local_history_vault(AppState& state) {
    const auto& conn = state.connection;
    if (!conn.client || !conn.session) return Effect::none();
    return Effect::task(CryptoJob{job::UnlockVault{state.local, conn.session->user_id}});
}

// The note concerns one public key of one account, so both the session and the key must be there;
// otherwise nothing is noted.
Effect note_own_key(const AppState& state, crypto::KeyNote note) {
    const auto& session = state.connection.session;
    const auto& key = state.crypto.own_public_key;
    if (!session || !key) return Effect::none();
    return Effect::task(CryptoJob{job::NoteKeyPublication{state.local, session->user_id, *key, note}});
}

void show_store_notices(AppState& state, const std::vector<std::string>& notices) {
    // One operation may meet the same trouble in several stores (a locked keyring): said once.
    std::string text;
    // The search covers only the entries before i, and finding nothing yields the end of that
    // range, so the comparison holds just for a notice's first appearance. The notices "A", "B",
    // "A" become "A B", in their original order.
    for (std::size_t i = 0; i < notices.size(); ++i)
        if (std::find(notices.begin(), notices.begin() + static_cast<std::ptrdiff_t>(i), notices[i]) ==
            notices.begin() + static_cast<std::ptrdiff_t>(i))
            text += (text.empty() ? "" : " ") + notices[i];
    // Without any text the toast now on screen is left as it is.
    if (!text.empty()) state.set_toast(said_toast(ToastCause::StoreNotice, std::move(text)), true);
}

namespace {

// Each wanted author's name from the first entry of `people` that has one.
template <class Person>
void name_authors(std::unordered_map<std::string_view, std::string_view>& names, const std::vector<Person>& people) {
    // The keys of `names` are the wanted ids: people outside it are skipped and nothing is
    // inserted. An empty value means not found yet, so the first entry with a name wins and later
    // ones do not replace it. The values are views into `people`, which has to outlive their use.
    for (const auto& p : people) {
        if (p.display_name.empty()) continue;
        if (const auto at = names.find(p.user_id); at != names.end() && at->second.empty()) at->second = p.display_name;
    }
}

}  // namespace

// Replaces the author names that came with the messages by those the app knows now. The map holds
// only views: its keys point into the messages' author ids and its names into the state. That
// holds because the final loop writes nothing but author_name.
void follow_author_names(const AppState& state, std::vector<api::Message>& messages) {
    if (messages.empty()) return;
    // The page's authors (a hundred at most) are looked for among the people, not every member
    // of a large server put in a map for each page.
    std::unordered_map<std::string_view, std::string_view> names;
    // Call entries are left out here and again in the final loop, so they keep the name they came
    // with.
    for (const auto& m : messages)
        if (m.kind != "call") names.emplace(m.author_id, std::string_view());
    const auto& kind = state.conversations.selected_conversation_kind;
    // With no kind selected both comparisons are false, and the names are looked for among the
    // friends.
    if (kind == "channel" || kind == "voice") {
        const auto& members = state.servers.members.rows();
        // With an index of places each author is looked up by id; without one the member list is
        // walked once. Both ways accept only a member whose display name is not empty, so they
        // agree on the result.
        if (const MemberPlaces* places = member_places_of_list(state.servers)) {
            const auto named = [](const api::Member& m) { return !m.display_name.empty(); };
            for (auto& [id, name] : names)
                if (const auto at = find_member_place_if(*places, members, id, named); at != no_member_place)
                    name = members[at].display_name;
        } else {
            name_authors(names, members);
        }
    } else {
        name_authors(names, state.friends.friends);
    }
    // Comes after the lists on purpose: for the user's own messages the session's display name
    // replaces whatever a list gave.
    if (const auto& me = state.connection.session; me && !me->display_name.empty()) {
        if (const auto at = names.find(me->user_id); at != names.end()) at->second = me->display_name;
    }
    for (auto& m : messages) {
        if (m.kind == "call") continue;
        // An author nobody could name keeps the delivered name, and a name that is already right
        // is not written again.
        if (const auto name = names.find(m.author_id); name != names.end() && !name->second.empty() &&
                                                       m.author_name != name->second)
            m.author_name.assign(name->second);
    }
}

// Gives a value only for an open direct conversation with a known peer. An unset kind differs from
// "direct" too, so it ends in nullopt.
std::optional<crypto::DirectHistory> direct_history(const AppState& state) {
    const auto& c = state.conversations;
    const auto& session = state.connection.session;
    if (!session || c.selected_conversation_kind != "direct" || !c.selected_conversation_id || !c.selected_peer_user_id)
        return std::nullopt;
    return direct_history_for(state, *c.selected_conversation_id, *c.selected_peer_user_id);
}

// Works for a direct conversation that is not the open one, since both ids come from the caller.
// Without a session my_user_id is left empty.
crypto::DirectHistory direct_history_for(const AppState& state, const std::string& conversation_id,
                                         const std::string& peer_user_id) {
    crypto::DirectHistory direct;
    direct.data_dir = state.local.data_dir;
    direct.my_user_id = state.connection.session ? state.connection.session->user_id : std::string();
    direct.conversation_id = conversation_id;
    direct.peer_user_id = peer_user_id;
    const auto& friends = state.friends.friends;
    // peer_friend holds at most one entry and stays empty when the peer is not among the friends.
    if (auto f = std::ranges::find(friends, direct.peer_user_id, &api::Friend::user_id); f != friends.end())
        direct.peer_friend.push_back(*f);
    direct.verified_peers = state.crypto.verified_peers;
    direct.pad_messages = state.settings.e2ee_pad_messages;
    // Filled in only while the account's key is held to be elsewhere; otherwise the field keeps
    // its default.
    if (const auto& c = state.crypto; c.key_elsewhere) direct.key_elsewhere_since = c.key_doubted_at;
    return direct;
}

void decrypt_with_held_key(const AppState& state, std::vector<api::Message>& messages) {
    const auto& c = state.conversations;
    if (!c.selected_conversation_id || !c.selected_conversation_kind) return;
    // When no group keys are loaded a null store is passed on, and the page still goes through
    // decrypt_group_page.
    const auto* store = state.crypto.group_keys ? &*state.crypto.group_keys : nullptr;
    crypto::decrypt_group_page(store, *c.selected_conversation_kind, *c.selected_conversation_id, messages);
}

std::vector<std::string> own_mention_names(const AppState& state) {
    const auto& session = state.connection.session;
    if (!session) return {};
    return {session->display_name, session->username};
}

namespace {

// Finds the channel among those now listed in the state, or null. The pointer goes into that list
// and must not be kept once the list may change.
const api::Channel* shown_channel(const AppState& state, std::string_view conversation_id) {
    const auto& channels = state.servers.channels;
    const auto it = std::ranges::find(channels, conversation_id, &api::Channel::conversation_id);
    return it == channels.end() ? nullptr : &*it;
}

}  // namespace

bool conversation_on_screen(const AppState& state, std::string_view conversation_id) {
    const auto& c = state.conversations;
    if (!c.selected_conversation_id || *c.selected_conversation_id != conversation_id) return false;
    // The chat panel draws the open conversation only beside its own side of the sidebar: the
    // Friends and Requests panels take its place, and another server's channel is not drawn.
    // A view of the held kind itself: `value_or` would give a temporary string.
    const std::string_view kind = c.selected_conversation_kind ? std::string_view(*c.selected_conversation_kind) : "";
    const auto section = state.navigation.section;
    if (kind == "direct" || kind == "group") return section == SectionDirect;
    if (kind == "voice" || kind == "channel") return section == SectionServer && shown_channel(state, conversation_id);
    // An unset kind, or one not named above, counts as not on screen.
    return false;
}

// The channel's own name comes first; `listed` serves whatever is not a listed channel, such as a
// direct conversation.
std::string conversation_name(const AppState& state, std::string_view conversation_id, const std::string& listed) {
    const api::Channel* channel = shown_channel(state, conversation_id);
    return channel ? channel->name : listed;
}

// Tries three sources in turn: the selected server if it lists the channel, then the conversation
// list if its entry names a server, then the server that has this id as its welcome channel. An
// entry with an empty server_id does not end the search. A conversation found in none of them
// gives nullopt.
std::optional<std::string> channel_server(const AppState& state, std::string_view conversation_id) {
    const auto& s = state.servers;
    if (shown_channel(state, conversation_id)) return s.selected_server_id;
    const auto& list = state.conversations.conversations;
    if (const auto c = std::ranges::find(list, conversation_id, &api::Conversation::conversation_id);
        c != list.end() && !c->server_id.empty())
        return c->server_id;
    if (const auto w = std::ranges::find(s.servers, conversation_id, &api::Server::welcome_channel_id); w != s.servers.end())
        return w->server_id;
    return std::nullopt;
}

Effect notify_effect(const AppState& state, std::string summary, std::string body,
                     std::optional<std::string> conversation_id, std::optional<std::string> server_id) {
    // Do not disturb does not drop the notification: the job is still made, with its third value
    // false. Without a session it counts as off.
    const bool dnd = state.connection.session && state.connection.session->presence_status == "dnd";
    platform::NotificationTarget opens{conversation_id};
    opens.server_id = std::move(server_id);
    // A server given by the caller is kept. It is looked up only when there is a conversation and
    // no server came with it.
    if (conversation_id && !opens.server_id) opens.server_id = channel_server(state, *conversation_id);
    return Effect::task(MessageJob{job::Notify{std::move(summary), std::move(body), !dnd, state.settings.output_device,
                                               std::move(opens)}});
}

}  // namespace quorvane
