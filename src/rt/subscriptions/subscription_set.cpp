#include "rt/subscriptions/subscription_set.hpp"

#include <set>

#include "records/rules/presence.hpp"
#include "records/rules/staff.hpp"
#include "rt/subscriptions/call_events.hpp"
#include "rt/subscriptions/call_state.hpp"
#include "rt/subscriptions/device_lists.hpp"
#include "rt/subscriptions/group_keys.hpp"
#include "crypto/base64.hpp"
#include "crypto/group_key_use.hpp"
#include "rt/subscriptions/live_lists.hpp"
#include "rt/subscriptions/peer_session.hpp"
#include "rt/subscriptions/qr_scan.hpp"
#include "rt/subscriptions/room_voice_events.hpp"
#include "rt/subscriptions/member_presence.hpp"
#include "rt/subscriptions/typing.hpp"
#include "state/rules/presence_clock.hpp"
#include "rt/subscriptions/timers.hpp"
#include "state/rules/live_scopes.hpp"

namespace quorvane::app {

namespace {

// At most this many online friends keep a live peer link.
constexpr std::size_t max_peer_links = 25;

// Byte-wise, shorter first on a common prefix: of two users, the greater id fetches the invite.
bool fetches_invite(std::string_view own_user_id, std::string_view peer) {
    return own_user_id.compare(peer) > 0;
}

const api::Conversation* direct_with(const AppState& state, std::string_view user_id) {
    for (const auto& c : state.conversations.conversations) {
        if (c.kind == "direct" && c.peer_user_id && *c.peer_user_id == user_id) return &c;
    }
    return nullptr;
}

struct Builder {
    const AppState& state;
    const AppSender& tx;
    const subscriptions::LiveTiming& timing;
    const platform::InviteCameraHandle& camera;
    std::vector<rt::Subscription> out;

    void live(std::string_view prefix, std::string scope = {}) {
        auto query = subscriptions::live_query(prefix, scope);
        if (prefix == "friends-subscription") {
            // A link that met a new key of its peer wants the key the backend publishes now.
            query->eager = [waits = state.peer.invite_waits] { return waits->take_other_key(); };
            query->eager_told = [waits = state.peer.invite_waits](std::function<void()> told) {
                return waits->listen(std::move(told));
            };
        }
        if (prefix == "members-subscription")
            query->untold = [marks = state.servers.untold_members, scope] { return marks->take(scope); };
        std::string key(prefix);
        if (!scope.empty()) key += ":" + scope;
        // Retry after a failed page starts the conversation's query anew, which asks at once.
        if (const auto asks = state.conversations.page_asks; prefix == "messages-subscription" && asks > 0)
            key += "#" + std::to_string(asks);
        // So does a conversation opened here that the list does not hold yet.
        if (const auto asks = state.conversations.list_asks; prefix == "conversations-subscription" && asks > 0)
            key += "#" + std::to_string(asks);
        if (const auto asks = state.friends.list_asks; prefix == "friends-subscription" && asks > 0)
            key += "#" + std::to_string(asks);
        // The account's published key seen to be another one is asked again at once.
        if (const auto asks = state.crypto.own_key_asks; prefix == "account-subscription" && asks > 0)
            key += "#" + std::to_string(asks);
        out.push_back({std::move(key), subscriptions::watch_list(state.connection.client, tx, std::move(*query), timing)});
    }

    // The peer's published key, the only one its link accepts.
    std::optional<tessaloy::Key32> published_key(std::string_view peer) const {
        const auto& friends = state.friends.friends;
        const auto f = std::ranges::find(friends, peer, &api::Friend::user_id);
        if (f == friends.end()) return std::nullopt;
        return crypto::base64_decode_exact<32>(f->public_key);
    }

    // A verified peer's link takes the verified key only: while the key shows as changed, or the
    // published key is another one, there is no link at all, unless the user compares it.
    bool key_refused(std::string_view peer) const {
        // The user asked to compare the changed key: the link runs with the new one, carrying nothing.
        if (state.peer.key_review.contains(peer)) return false;
        const auto& states = state.peer.peer_key_state;
        if (const auto it = states.find(peer); it != states.end() && it->second.trust == crypto::PeerTrust::Changed)
            return true;
        const auto& friends = state.friends.friends;
        const auto f = std::ranges::find(friends, peer, &api::Friend::user_id);
        const auto& verified = state.crypto.verified_peers;
        if (!verified.entries.contains(peer)) return false;
        return f == friends.end() || !verified.check_backend_key(peer, f->public_key);
    }

    // The live link with the peer and, on the side that joins, the watcher of the peer's invite.
    // A new key the peer published (another computer of theirs signed in, or they installed
    // afresh) starts both again: the link takes the new key, and the watcher hands it the invite
    // it already saw.
    void peer_invite(const std::string& peer, const std::string& conversation_id) {
        if (key_refused(peer)) return;
        const auto& own = state.connection.session->user_id;
        std::string keyed = peer;
        if (const auto turns = state.peer.key_turns.find(peer); turns != state.peer.key_turns.end())
            keyed += "#" + std::to_string(turns->second);
        peer::PeerLinkArgs args{own, peer, state.local.data_dir, published_key(peer)};
        const auto& waits = state.peer.invite_waits;
        out.push_back({"tessaloy-session:" + keyed, subscriptions::peer_session_subscription(tx, std::move(args), waits)});
        if (!fetches_invite(own, peer)) return;
        out.push_back({"tessaloy-invite:" + keyed,
                       subscriptions::watch_list(state.connection.client, tx,
                                                 subscriptions::peer_invite_query(conversation_id, peer, waits), timing)});
    }

    // Online friends (and those whose link is up) first, in list order, then the open direct
    // conversation's peer.
    void peer_links() {
        // Friends take the key of the account's computer that signed in later: none from here.
        if (state.crypto.key_elsewhere) return;
        std::set<std::string, std::less<>> linked;
        std::size_t taken = 0;
        const std::int64_t presence_at = presence_now(state);
        for (const auto& f : state.friends.friends) {
            if (taken == max_peer_links) break;
            // A friend whose link is up keeps it, whatever their presence shows.
            const auto up = state.peer.peer_link_up.find(f.user_id);
            if (!api::is_online(f, presence_at) && (up == state.peer.peer_link_up.end() || !up->second)) continue;
            ++taken;  // an online friend without a direct conversation still takes a place
            if (const auto* d = direct_with(state, f.user_id)) {
                linked.insert(f.user_id);
                peer_invite(f.user_id, d->conversation_id);
            }
        }
        const auto& c = state.conversations;
        if (c.selected_conversation_kind == "direct" && c.selected_conversation_id && c.selected_peer_user_id &&
            !linked.contains(*c.selected_peer_user_id)) {
            peer_invite(*c.selected_peer_user_id, *c.selected_conversation_id);
        }
    }

    void signed_in() {
        for (const auto* key : {"friends-subscription", "requests-subscription", "outgoing-requests-subscription",
                                "social-stats-subscription", "blocked-subscription", "conversations-subscription",
                                "servers-subscription", "account-subscription"}) {
            live(key);
        }
        live("suggestions-subscription", std::to_string(state.friends.friends_page_openings));
        out.push_back({"my-call-subscription", subscriptions::watch_my_call(state.connection.client, tx, timing)});
        out.push_back({"tick", tick_timer(tx)});
        if (const auto& c = state.conversations; c.outbox_waiting) {
            out.push_back({"outbox-retry:" + std::to_string(c.outbox_failures),
                           outbox_retry_timer(tx, outbox_retry_wait(c.outbox_failures))});
        }
        // The camera runs while the scan dialog is open and has no failure to show.
        if (state.servers.scan_open && !state.servers.scan_stop) {
            out.push_back({"qr-scan", subscriptions::qr_scan_subscription(tx, camera)});
        }
        const auto& session = *state.connection.session;
        if (api::is_staff_role(session.role)) {
            live("admin-users-subscription");
        }
        // Presence notices reach the rows that show their user, with or without a server open.
        const std::string shown_server = state.servers.selected_server_id.value_or("");
        out.push_back({"member-presence:" + shown_server,
                       subscriptions::watch_member_presence(state.connection.client, tx, shown_server, timing.period,
                                                            timing.reconnect_delay)});
        if (const auto& server = state.servers.selected_server_id) {
            live("channels-subscription", *server);
            live("members-subscription", *server);
            live("roles-subscription", *server);
            // The channel sidebar offers "+ New channel" by these rights, not only the settings window.
            live("my-perms-subscription", *server);
        }
        if (auto room = rules::voice_room_id(state)) live("voice-users-subscription", *room);
        // The room's session runs for the joined channel only, never for the one merely viewed.
        if (auto session = subscriptions::room_voice_session(state)) {
            std::string key = "room-voice:" + session->channel_id;
            out.push_back({std::move(key), subscriptions::forward_room_voice_events(tx, std::move(*session))});
        }
    }

    void conversation() {
        if (const auto& c = state.conversations.selected_conversation_id) {
            live("messages-subscription", *c);
            live("pins-subscription", *c);
            out.push_back({"typing-subscription:" + *c,
                           subscriptions::watch_typing(state.connection.client, tx, *c,
                                                       state.connection.session->user_id, timing.typing,
                                                       timing.reconnect_delay)});
            group_key(*c);
        }
    }

    // The open group, channel or voice conversation's key: shared onwards while it is held,
    // asked for again while it is not (a store not loaded yet counts as holding none).
    void group_key(const std::string& conversation_id) {
        const auto& kind = state.conversations.selected_conversation_kind;
        if (!kind || !crypto::group_keyed_kind(*kind)) return;
        const auto& session = *state.connection.session;
        const auto& store = state.crypto.group_keys;
        if (store && store->get(conversation_id)) {
            share_group_key(conversation_id, runtime::Clock::duration::zero());
            return;
        }
        subscriptions::KeyWaitArgs args{session.token, conversation_id, session.user_id, state.crypto.verified_peers,
                                        state.local.data_dir};
        out.push_back({"group-key-wait:" + conversation_id,
                       subscriptions::wait_group_key_watch(state.connection.client, tx, std::move(args))});
    }

    // Every key held is shared onwards, its conversation open or not: a member who publishes a
    // new key (another computer of theirs signed in) gets it from whoever of its holders is
    // online. A key change seen here starts every watch again, sealing at once.
    void held_group_keys() {
        const auto& store = state.crypto.group_keys;
        if (!store) return;
        // The open conversation's watch is listed already (`group_key`).
        const auto& c = state.conversations;
        const bool keyed = c.selected_conversation_kind && crypto::group_keyed_kind(*c.selected_conversation_kind);
        const auto* open = keyed && c.selected_conversation_id ? &*c.selected_conversation_id : nullptr;
        const auto period = subscriptions::shipped_key_timing.share_period;
        for (const auto& [conversation_id, held] : store->keys) {
            if (open && *open == conversation_id) continue;
            const auto first = state.crypto.member_key_turns > 0 ? runtime::Clock::duration::zero()
                                                                 : subscriptions::share_phase(conversation_id, period);
            share_group_key(conversation_id, first);
        }
    }

    void share_group_key(const std::string& conversation_id, runtime::Clock::duration first_pass) {
        const auto& store = state.crypto.group_keys;
        auto held = store ? store->get(conversation_id) : std::nullopt;
        if (!held) return;
        std::string key = "group-key-share:" + conversation_id;
        if (const auto turns = state.crypto.member_key_turns; turns > 0) key += "#" + std::to_string(turns);
        subscriptions::KeyShareArgs args{state.connection.session->token, conversation_id, held->key,
                                         state.crypto.verified_peers, first_pass};
        crypto::wipe(held->key);
        out.push_back({std::move(key), subscriptions::share_group_key_watch(state.connection.client, args)});
        crypto::wipe(args.key);
    }
};

}  // namespace

std::vector<rt::Subscription> subscriptions(const AppState& state, const AppSender& tx,
                                            const subscriptions::LiveTiming& timing,
                                            const subscriptions::RestoreBackoff& backoff,
                                            const platform::InviteCameraHandle& camera) {
    Builder b{state, tx, timing, camera, {}};
    // Wanted in every state, signed in or not.
    b.out.push_back({"update-check", update_check_timer(tx)});
    const auto& conn = state.connection;
    // Whatever screen shows: the socket's losses and a refused session end in the status line
    // and the sign-in view.
    if (conn.client && conn.session) {
        b.out.push_back({"link-watch", subscriptions::watch_link(conn.client, tx)});
        b.out.push_back({"session-watch", subscriptions::watch_session(conn.client, tx, conn.session->token)});
    }
    // The open voice settings follow the devices that come and go.
    const auto& settings = state.settings_window;
    if (settings.user_settings_open && state.desktop) {
        subscriptions::DeviceLists shown{settings.input_devices, settings.output_devices};
        b.out.push_back({"audio-devices", subscriptions::watch_audio_devices(tx, state.desktop, std::move(shown))});
    }
    if (conn.client && conn.restore_retrying && !conn.session) {
        b.out.push_back({"restore-retry", subscriptions::restore_retry_timer(tx, backoff)});
    } else if (conn.client && conn.reach == ConnectionState::Reach::Unreachable && !conn.session && !conn.saved_session) {
        // The same back-off asks an unreachable backend again, so the sign-in view follows it.
        b.out.push_back({"server-retry", subscriptions::restore_retry_timer(tx, backoff)});
    }
    const bool signed_in = conn.client && conn.session && conn.session->email_verified;
    if (signed_in) b.signed_in();
    // Ticks drive the signed-in housekeeping, and expire the toast on every screen: a toast
    // shown on the sign-in view must go too.
    else if (conn.session || state.toast.toast) b.out.push_back({"tick", tick_timer(tx)});
    // While toasts wait their turn, the one shown goes when its time is up, not at the next tick.
    if (state.toast.toast && !state.toast.waiting.empty()) {
        const auto shown = state.toast.shown;
        b.out.push_back({"toast-turn:" + std::to_string(shown), toast_turn_timer(tx, shown)});
    }
    const auto& p = state.panels;
    // Until the position is the goal: a tick snaps it there once it is within 0.8, and a timer
    // that stopped short of that would leave the panel a fraction off its width for good.
    if (p.members_panel_pos != p.members_panel_target) {
        b.out.push_back({"animate-members-panel", members_panel_timer(tx)});
    }
    if (signed_in) {
        b.conversation();
        b.held_group_keys();
        b.peer_links();
        // The call session runs while the state holds a role and its key; a new key is a new call.
        if (auto args = subscriptions::call_task_args(state)) {
            std::string key = "call-subscription:" + args->call_key;
            b.out.push_back({std::move(key), subscriptions::forward_call_events(tx, std::move(*args))});
        }
    }
    return std::move(b.out);
}

}  // namespace quorvane::app
