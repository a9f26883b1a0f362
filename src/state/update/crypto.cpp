// The encryption area and the local stores: group keys that a group-key task delivers, and its
// failures (the open conversation is decrypted again when its key arrives); the account's vault
// as its job loaded it; and the outcomes of the disk jobs, shown when they went wrong.
#include "crypto/group_key_use.hpp"
#include "state/conversation_ops.hpp"
#include "state/jobs/crypto.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/vault_contents.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/message_handlers.hpp"
#include "state/update/outbox.hpp"
#include "util/log.hpp"

namespace quorvane::update {

namespace {

Effect save_group_keys(const AppState& state) {
    return Effect::task(CryptoJob{job::SaveGroupKeys{state.local, *state.crypto.group_keys}});
}

Effect group_key_ready(AppState& state, msg::GroupKeyReady& m) {
    if (!state.connection.session) {
        crypto::wipe(m.key);
        return group_key_arrived(state, m.conversation_id);
    }
    auto& store = state.crypto.group_keys;
    // Before the vault is loaded the key is held in memory; the loaded keys join it then.
    if (!store) store.emplace();
    store->keys.insert_or_assign(m.conversation_id, crypto::HeldGroupKey{m.epoch, m.key});
    crypto::wipe(m.key);
    Effect save = state.crypto.vault_loaded ? save_group_keys(state) : Effect::none();
    return Effect::batch({std::move(save), group_key_arrived(state, m.conversation_id)});
}

Effect key_failed(AppState& state, msg::GroupKeyFailed& m) {
    // An open group, channel or voice conversation without its key shows the failure. With
    // another kind open, or one whose key is held (a failure that came after the user moved on
    // from another conversation), it is only a diagnostic line.
    const auto& kind = state.conversations.selected_conversation_kind;
    const auto& id = state.conversations.selected_conversation_id;
    const auto& store = state.crypto.group_keys;
    const bool held = id && store && store->get(*id);
    if (kind && crypto::group_keyed_kind(*kind) && !held) {
        const bool awaits = m.failure.kind == crypto::GroupKeyFailure::Kind::AwaitsAMember;
        group_key_failed(state, m);
        // Asked before this device's key reached the backend: none could seal for it yet.
        if (awaits && std::exchange(state.crypto.ask_key_again, false)) return group_key_effect(state);
        return Effect::none();
    }
    log::line("group key bootstrap skipped (kind=" + kind.value_or("") + "): " + m.failure.text);
    return Effect::none();
}

// The open group conversation, once the vault says which keys are held: its waiting page shown
// with its key, or its key asked for.
Effect open_conversation_key(AppState& state) {
    const auto& c = state.conversations;
    if (!c.selected_conversation_id || !c.selected_conversation_kind ||
        !crypto::group_keyed_kind(*c.selected_conversation_kind))
        return Effect::none();
    Effect shown = show_page_waiting_for_vault(state);
    const auto& store = state.crypto.group_keys;
    // A held key also ends the composer's wait for it ("group key not ready").
    if (store && store->get(*c.selected_conversation_id))
        return Effect::batch({std::move(shown), group_key_arrived(state, *c.selected_conversation_id)});
    return Effect::batch({std::move(shown), group_key_effect(state)});
}

Effect vault_unlocked(AppState& state, msg::VaultUnlocked& m) {
    const auto& conn = state.connection;
    // A vault of an account signed out since is not this one's.
    if (!conn.session || conn.session->user_id != m.user_id || !m.contents) return Effect::none();
    const auto& read = *m.contents;
    auto& crypto = state.crypto;
    crypto.vault_loaded = true;
    std::vector<Effect> effects;
    // Keys that arrived while the vault loaded win over the file's, and are written to it.
    auto loaded = read.group_keys;
    const bool held_before = crypto.group_keys && !crypto.group_keys->keys.empty();
    if (held_before)
        for (const auto& [id, held] : crypto.group_keys->keys) loaded.keys.insert_or_assign(id, held);
    std::vector<std::string> notices;
    if (loaded.notice) notices.push_back(*std::exchange(loaded.notice, std::nullopt));
    crypto.group_keys = std::move(loaded);
    if (held_before) effects.push_back(save_group_keys(state));
    if (!read.vault) {
        state.conversations.chat_line = ChatLine{ChatCause::OwnKeyUnreadable, read.vault.error().detail};
    } else {
        crypto.own_public_key = read.vault->own_public_key;
        const auto& held = conn.session->public_key;  // as the backend had it at the sign-in
        crypto.key_new = !held.empty() && held != read.vault->own_public_key;
        // A verification made while the vault loaded stays (it is written by its own job).
        auto verified = read.vault->verified_peers;
        for (const auto& [peer, entry] : crypto.verified_peers.entries) verified.entries.insert_or_assign(peer, entry);
        crypto.verified_peers = std::move(verified);
        notices.insert(notices.end(), read.vault->notices.begin(), read.vault->notices.end());
        if (conn.client) {
            auto publish = job::session_call(CryptoTask::PublishPublicKey, conn.client, conn.session->token);
            job::with(publish, "publicKey", read.vault->own_public_key);
            crypto.key_sent_at = state.now.wall_ms;
            effects.push_back(Effect::task(CryptoJob{std::move(publish)}));
        }
    }
    notices.insert(notices.end(), read.outbox.notices.begin(), read.outbox.notices.end());
    show_store_notices(state, notices);
    // Copies a stopped run left unsent go first: entries of this run, if any, follow them.
    auto& outbox = state.conversations.outbox;
    outbox.insert(outbox.begin(), read.outbox.entries.begin(), read.outbox.entries.end());
    show_outbox_entries(state, read.outbox.entries);
    effects.push_back(open_conversation_key(state));
    effects.push_back(outbox_flush(state));
    return Effect::batch(std::move(effects));
}

Effect verification_saved(AppState& state, msg::PeerVerificationSaved& m) {
    if (m.error) {
        state.conversations.chat_line = ChatLine{ChatCause::VerificationNotSaved, m.error->reason};
        return Effect::none();
    }
    // The records of an account signed out since say nothing of this one's peers.
    if (!state.connection.session || !state.crypto.verified_peers.entries.contains(m.peer_user_id))
        return Effect::none();
    auto& p = state.peer;
    p.peer_key_state[m.peer_user_id] = crypto::PeerStatus{crypto::PeerTrust::Verified, {}};
    // A link that ran to compare a changed key carries messages now that the key is accepted.
    if (p.peer_links.contains(m.peer_user_id) && !p.peer_link_up[m.peer_user_id] &&
        p.peer_emoji_fingerprint.contains(m.peer_user_id)) {
        p.peer_link_up[m.peer_user_id] = true;
        p.peer_link_said[m.peer_user_id] = LinkSaid{LinkSaid::Kind::Ready};
        if (state.conversations.selected_peer_user_id == m.peer_user_id &&
            is_cause(state.conversations.chat_line, ChatCause::KeyChanged))
            state.conversations.chat_line.reset();
    }
    state.set_toast(ToastCause::Verified);
    return Effect::none();
}

}  // namespace

Effect reduce_crypto(AppState& state, CryptoMsg msg) {
    struct CryptoHandlers {
        AppState& s;
        Effect operator()(msg::GroupKeyReady& m) { return group_key_ready(s, m); }
        Effect operator()(msg::GroupKeyFailed& m) { return key_failed(s, m); }
        Effect operator()(msg::LocalFileSaved& m) {
            if (m.notice) s.set_toast(said_toast(ToastCause::StoreNotice, std::move(*m.notice)), true);
            return Effect::none();
        }
        Effect operator()(msg::SettingsSaved& m) {
            // A setting that could not be saved shows what the file still holds, not what was lost.
            if (!m.notice) {
                s.settings.stored = std::move(m.written);
            } else {
                s.set_toast(said_toast(ToastCause::StoreNotice, std::move(*m.notice)), true);
                put_back_stored_settings(s.settings);
            }
            return Effect::none();
        }
        Effect operator()(msg::VaultUnlocked& m) { return vault_unlocked(s, m); }
        Effect operator()(msg::PeerVerificationSaved& m) { return verification_saved(s, m); }
        Effect operator()(msg::DirectPageDecrypted& m) { return direct_page_decrypted(s, std::move(m)); }
        Effect operator()(msg::DirectBodySealed& m) { return direct_body_sealed(s, std::move(m)); }
    };
    return std::visit(CryptoHandlers{state}, msg);
}

}  // namespace quorvane::update
