/*
 * Turns each local-store job into two closures for on_disk: the work, which reads or writes the
 * files and builds the result message, and a fallback, which builds a message from a reason when
 * the work itself failed. An ordinary store error is therefore handled inside the work, and the
 * fallback covers the rest. The work takes over the job's contents by move, so a fallback that
 * names a user, peer or conversation copies those first. Jobs with nothing else to report share
 * one message, LocalFileSaved, with an optional line for the user.
 */
#include "tasks/store_tasks.hpp"

#include "crypto/decrypt_cache.hpp"
#include "crypto/stores/identity_file.hpp"
#include "crypto/stores/key_publication.hpp"
#include "crypto/stores/local_settings.hpp"
#include "state/msg/vault_contents.hpp"
#include "tasks/disk_work.hpp"

namespace quorvane::tasks {

namespace {

// The work captures the folder's path, never the folder: the queue must not own itself.
constexpr std::string_view session_not_saved = "Signed in, but the sign-in could not be saved for the next start: ";

// No notice means the work went through; a notice is the line to show.
StateMsg saved(std::optional<std::string> notice) { return CryptoMsg{msg::LocalFileSaved{std::move(notice)}}; }

// The toast of work that failed with `reason`, for a job whose own message has no place for it.
auto toast(std::string what) {
    // The closure owns its text, since it may be called after the function that made it has
    // returned.
    return [what = std::move(what)](const std::string& reason) -> StateMsg { return saved(what + reason); };
}

// Gives nothing for a success, so the result can go straight into saved(); otherwise `what` is put
// directly before the error and must bring its own separator, as in "Could not save settings: ".
std::optional<std::string> failure_line(const std::expected<void, std::string>& written, std::string_view what) {
    if (written) return std::nullopt;
    return std::string(what) + written.error();
}

}  // namespace

runtime::Task<StateMsg> task_load_saved_session(job::LoadSavedSession job) {
    return on_disk(job.folder, [dir = job.folder.data_dir]() -> StateMsg {
        auto saved = crypto::read_saved_session(dir);
        return ConnectionMsg{msg::SavedSessionLoaded{std::move(saved.token), std::move(saved.notice)}};
    }, toast("Could not read the saved sign-in: "));
}

runtime::Task<StateMsg> task_save_session(job::SaveSession job) {
    return on_disk(job.folder, [dir = job.folder.data_dir, token = std::move(job.token)]() -> StateMsg {
        // A job without a token asks for the saved sign-in to be removed, and ends without a
        // notice.
        if (!token) {
            crypto::delete_session_file(dir);
            return saved(std::nullopt);
        }
        return saved(failure_line(crypto::save_session_file(dir, *token), session_not_saved));
    }, toast(std::string(session_not_saved)));
}

runtime::Task<StateMsg> task_save_settings(job::SaveSettings job) {
    // The closure is mutable so that the settings, once written, can be moved into the message
    // instead of copied.
    return on_disk(job.folder, [dir = job.folder.data_dir, settings = std::move(job.settings)]() mutable -> StateMsg {
        auto notice = failure_line(crypto::save_settings(dir, settings), "Could not save settings: ");
        return CryptoMsg{msg::SettingsSaved{std::move(settings), std::move(notice)}};
    }, [](const std::string& reason) -> StateMsg {
        // The settings were moved into the work, so this message carries default ones; the
        // receiver has to look at the notice before using them.
        return CryptoMsg{msg::SettingsSaved{{}, "Could not save settings: " + reason}};
    });
}

runtime::Task<StateMsg> task_save_panel_sizes(job::SavePanelSizes job) {
    return on_disk(job.folder, [dir = job.folder.data_dir, widths = job.widths]() -> StateMsg {
        return saved(failure_line(crypto::save_panel_prefs(dir, widths.sidebar, widths.members),
                                  "Could not save the panel widths: "));
    }, toast("Could not save the panel widths: "));
}

runtime::Task<StateMsg> task_save_group_keys(job::SaveGroupKeys job) {
    return on_disk(job.folder, [store = std::move(job.store)]() mutable -> StateMsg {
        auto written = store.save();
        auto line = failure_line(written, "Could not save the group key: ");
        // The store's own notice is passed on only when the write succeeded; a write error is the
        // more urgent line and there is room for one.
        if (!line && store.notice) line = std::move(store.notice);
        // This copy of the keys is wiped once save() has used them. Wiping earlier would write
        // blanked keys to the file.
        for (auto& [conversation, held] : store.keys) crypto::wipe(held.key);
        return saved(std::move(line));
    }, toast("Could not save the group key: "));
}

runtime::Task<StateMsg> task_forget_local_chat(job::ForgetLocalChat job) {
    return on_disk(job.folder, [dir = job.folder.data_dir, user = std::move(job.user_id),
                                conversation = std::move(job.conversation_id), peer = std::move(job.peer_user_id)]() -> StateMsg {
        crypto::delete_conversation_history(dir, user, conversation);
        // Only a chat with a peer has a decrypt cache to delete; without one, the history alone
        // goes.
        if (peer) crypto::delete_decrypt_cache(dir, user, *peer);
        return saved(std::nullopt);
    }, toast("Could not remove the chat's local history: "));
}

runtime::Task<StateMsg> task_unlock_vault(job::UnlockVault job) {
    // Copies the user id now, because the work's capture below moves it out of the job. The
    // fallback reports DiskWork, with the group keys and the outbox left empty.
    auto failed = [user = job.user_id](const std::string& reason) -> StateMsg {
        auto contents = std::make_shared<const msg::VaultContents>(
            msg::VaultContents{std::unexpected(msg::IdentityUnread{msg::IdentityUnread::Kind::DiskWork, reason}), {}, {}});
        return CryptoMsg{msg::VaultUnlocked{user, std::move(contents)}};
    };
    return on_disk(job.folder, [dir = job.folder.data_dir, user = std::move(job.user_id)]() -> StateMsg {
        // A vault that does not open is no early exit: its error becomes an IdentityUnread of kind
        // KeyStore, and the group keys and the outbox are still loaded below. The receiver may
        // thus get usable stores beside a failed identity.
        auto vault = crypto::unlock_local_history_vault(dir, user, crypto::identity_loader(dir));
        std::expected<crypto::UnlockedVault, msg::IdentityUnread> read;
        if (vault)
            read = std::move(*vault);
        else
            read = std::unexpected(msg::IdentityUnread{msg::IdentityUnread::Kind::KeyStore, std::move(vault.error())});
        // Shared and const, so copies of the message share one set of contents and none of them
        // can change it.
        auto contents = std::make_shared<const msg::VaultContents>(
            msg::VaultContents{std::move(read), crypto::load_group_key_store(dir, user), crypto::load_outbox(dir, user)});
        msg::VaultUnlocked unlocked{user, std::move(contents)};
        return CryptoMsg{std::move(unlocked)};
    }, std::move(failed));
}

runtime::Task<StateMsg> task_save_outbox(job::SaveOutbox job) {
    return on_disk(job.folder, [dir = job.folder.data_dir, user = std::move(job.user_id),
                                entries = std::move(job.entries)]() -> StateMsg {
        return saved(failure_line(crypto::save_outbox(dir, user, entries), "Could not save the outbox: "));
    }, toast("Could not save the outbox: "));
}

runtime::Task<StateMsg> task_note_key_publication(job::NoteKeyPublication job) {
    return on_disk(job.folder, [dir = job.folder.data_dir, user = std::move(job.user_id), key = std::move(job.public_key),
                                note = job.note]() -> StateMsg {
        crypto::StoreNotices notices;
        auto written = crypto::note_key_publication(dir, user, key, note, &notices);
        auto line = failure_line(written, "Could not save the record of your key's publication: ");
        // Of several notices only the first is shown, and only when the record itself was written.
        if (!line && !notices.empty()) line = std::move(notices.front());
        return saved(std::move(line));
    }, toast("Could not save the record of your key's publication: "));
}

runtime::Task<StateMsg> task_save_verification(job::SaveVerification job) {
    // The peer id is copied before the work moves it, so a failure can still say whose
    // verification was not saved.
    auto failed = [peer = job.peer_user_id](const std::string& reason) -> StateMsg {
        return CryptoMsg{msg::PeerVerificationSaved{peer, crypto::StoreFailure{reason}}};
    };
    return on_disk(job.folder, [dir = job.folder.data_dir, store = std::move(job.store),
                                peer = std::move(job.peer_user_id)]() mutable -> StateMsg {
        // Starts without an error, which means saved; only a failed write fills it in.
        msg::PeerVerificationSaved done{std::move(peer), std::nullopt};
        if (auto written = store.save(dir); !written) done.error = crypto::StoreFailure{std::move(written.error())};
        return CryptoMsg{std::move(done)};
    }, std::move(failed));
}

runtime::Task<StateMsg> task_decrypt_direct_page(job::DecryptDirectPage job) {
    // The page then shows no messages and says why, rather than loading for good.
    auto failed = [conversation = job.history.conversation_id, ticket = job.ticket,
                   pinned = job.pinned](const std::string& reason) -> StateMsg {
        return CryptoMsg{msg::DirectPageDecrypted{conversation, ticket, pinned, {}, {"Could not read the messages: " + reason}}};
    };
    return on_disk(job.folder, [history = std::move(job.history), messages = std::move(job.messages), ticket = job.ticket,
                                pinned = job.pinned]() mutable -> StateMsg {
        // The result is made before the decryption because the history context is given a pointer
        // to its notices. It must stay in place until that call is over.
        msg::DirectPageDecrypted done{history.conversation_id, ticket, pinned, {}, {}};
        crypto::decrypt_conversation_page(crypto::history_context(history, &done.notices), messages);
        // The page was decrypted in place, so the same list is handed on.
        done.messages = std::move(messages);
        return CryptoMsg{std::move(done)};
    }, std::move(failed));
}

runtime::Task<StateMsg> task_seal_direct_body(job::SealDirectBody job) {
    // An edit's payload carries its message's copy id too: only a new message names its entry.
    auto copy_id = job.edit_message_id ? std::nullopt : job.payload.copy_id;
    // Everything the message names is copied here, before the work's captures move it out of the
    // job. Were this closure built after them, a failure would report emptied ids and the entry
    // waiting for this body could not be found.
    auto failed = [conversation = job.history.conversation_id, edit = job.edit_message_id, upload = job.upload,
                   copy_id](const std::string& reason) -> StateMsg {
        crypto::SealFailure failure{crypto::SealFailure::Kind::Other, reason};
        return CryptoMsg{msg::DirectBodySealed{conversation, edit, std::unexpected(std::move(failure)), upload, {}, copy_id}};
    };
    return on_disk(job.folder, [history = std::move(job.history), payload = std::move(job.payload),
                                edit = std::move(job.edit_message_id), upload = std::move(job.upload),
                                copy_id = std::move(copy_id)]() mutable -> StateMsg {
        std::vector<std::string> notices;
        // A body that cannot be sealed is not thrown or turned into a toast: the expected goes
        // into the message as it is, with the notices gathered on the way.
        auto body = crypto::encrypt_history_copy(crypto::history_context(history, &notices), history.conversation_id,
                                                 history.peer_user_id, payload);
        // The notices are moved only now, after the call that fills them through the context's
        // pointer.
        msg::DirectBodySealed sealed{history.conversation_id, std::move(edit),   std::move(body),
                                     std::move(upload),       std::move(notices), std::move(copy_id)};
        return CryptoMsg{std::move(sealed)};
    }, std::move(failed));
}

}  // namespace quorvane::tasks
