#pragma once
// Task requests of the encryption area and of the local stores. Every read and write of the
// data folder is one of these: it runs on the folder's disk queue, in the order the steps asked,
// never in a step, and its result comes back as a message.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "crypto/group_key_request.hpp"
#include "crypto/history.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/key_publication.hpp"
#include "crypto/stores/local_folder.hpp"
#include "crypto/stores/outbox_file.hpp"
#include "crypto/stores/settings_record.hpp"
#include "crypto/stores/trust_store.hpp"
#include "records/file_upload.hpp"
#include "records/message_records.hpp"
#include "state/area_variant.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/messages.hpp"

namespace quorvane {

//! The single calls of the encryption area (`job::Call`, read in src/tasks/crypto_effects.cpp).
enum class CryptoTask : std::uint8_t {
    PublishPublicKey,  // "profile:setPublicKey" after the identity was unlocked; `PublicKeyPublished`
};

namespace job {
//! Makes sure the conversation has a group key (`ensure_group_key_effect`), with the account's
//! identity that the task loads from `folder`.
struct EnsureGroupKey {
    crypto::GroupKeyRequest request;
    crypto::LocalFolder folder;
    std::string user_id;
};
//! Reads the saved sign-in ("session.txt", protected: the keyring may ask to be unlocked first);
//! ends with `SavedSessionLoaded`.
struct LoadSavedSession { crypto::LocalFolder folder; };
//! Writes the sign-in to "session.txt", or removes the file when `token` is none; ends with
//! `LocalFileSaved`.
struct SaveSession {
    crypto::LocalFolder folder;
    std::optional<std::string> token;
};
//! Writes "settings.json"; ends with `LocalFileSaved`.
struct SaveSettings {
    crypto::LocalFolder folder;
    crypto::PersistedSettings settings;
};
//! Writes "panel_prefs.txt"; ends with `LocalFileSaved`.
struct SavePanelSizes {
    crypto::LocalFolder folder;
    crypto::PanelWidths widths;
};
//! After a sign-in: the account's identity (made when it has none), trust records and group
//! keys; ends with `VaultUnlocked`.
struct UnlockVault {
    crypto::LocalFolder folder;
    std::string user_id;
};
//! Notes in the record beside the account's key (crypto/stores/key_publication.hpp) that
//! `public_key` went out, or since when the account's key is another computer's; ends with
//! `LocalFileSaved`.
struct NoteKeyPublication {
    crypto::LocalFolder folder;
    std::string user_id;
    std::string public_key;
    crypto::KeyNote note;
};
//! Writes the group keys held; ends with `LocalFileSaved`.
struct SaveGroupKeys {
    crypto::LocalFolder folder;
    crypto::GroupKeyStore store;
};
//! Writes the trust records after the user verified `peer_user_id`; ends with
//! `PeerVerificationSaved`.
struct SaveVerification {
    crypto::LocalFolder folder;
    crypto::VerifiedPeerStore store;
    std::string peer_user_id;
};
//! Writes the outbox (direct messages whose history copy is not confirmed yet); ends with
//! `LocalFileSaved`.
struct SaveOutbox {
    crypto::LocalFolder folder;
    std::string user_id;
    std::vector<crypto::OutboxEntry> entries;
};
//! Removes a cleared chat's vault files and, for a direct chat, the peer's decrypt cache; ends
//! with `LocalFileSaved`.
struct ForgetLocalChat {
    crypto::LocalFolder folder;
    std::string user_id;
    std::string conversation_id;
    std::optional<std::string> peer_user_id;
};
//! Decrypts a page (or the pinned messages) of the open direct conversation through the decrypt
//! cache and the ratchet session; ends with `DirectPageDecrypted`.
struct DecryptDirectPage {
    crypto::LocalFolder folder;
    crypto::DirectHistory history;
    std::vector<api::Message> messages;
    std::uint64_t ticket = 0;
    bool pinned = false;
};
//! Encrypts the history copy of a direct message (or of an edit, with `edit_message_id`) and
//! keeps its plaintext in the decrypt cache; ends with `DirectBodySealed`.
struct SealDirectBody {
    crypto::LocalFolder folder;
    crypto::DirectHistory history;
    crypto::MessagePayload payload;
    std::optional<std::string> edit_message_id;
    std::optional<api::FileUpload> upload;
};
}  // namespace job

using CryptoJobVariant = std::variant<job::EnsureGroupKey, job::Call<CryptoTask>, job::LoadSavedSession,
                                      job::SaveSession, job::SaveSettings, job::SavePanelSizes, job::UnlockVault,
                                      job::SaveGroupKeys, job::SaveVerification, job::ForgetLocalChat,
                                      job::DecryptDirectPage, job::SealDirectBody, job::SaveOutbox,
                                      job::NoteKeyPublication>;
//! Its copies, moves and destruction are compiled once, in jobs/crypto.cpp and crypto_moves.cpp.
using CryptoJob = AreaVariant<CryptoJobVariant>;

}  // namespace quorvane
