#pragma once
// Messages of the encryption area and of the local stores: the end of a group-key task, and the
// results of the disk and keyring work (state/jobs/crypto.hpp).
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "crypto/bytes.hpp"
#include "crypto/group_key_use.hpp"
#include "crypto/seal_failure.hpp"
#include "crypto/stores/settings_record.hpp"
#include "crypto/stores/store_failure.hpp"
#include "records/file_upload.hpp"
#include "records/message_records.hpp"
#include "state/area_variant.hpp"

namespace quorvane {

namespace msg {
//! A conversation's group key, fetched, created or taken after a lost race.
struct GroupKeyReady {
    std::string conversation_id;
    crypto::Key32 key{};
    std::uint32_t epoch = 0;
};
//! The group-key task failed, or the identity for it could not be loaded. A failure of the kind
//! AwaitsAMember only another member's device can end: the key is waited for, not shown as an error.
struct GroupKeyFailed {
    crypto::GroupKeyFailure failure;
};
//! A store written (or removed); `notice` is the line for the user when that went wrong.
struct LocalFileSaved {
    std::optional<std::string> notice;
};
//! "settings.json" written with `written`, or the line for the user when that failed.
struct SettingsSaved {
    crypto::PersistedSettings written;
    std::optional<std::string> notice;
};
struct VaultContents;  // state/msg/vault_contents.hpp
//! The signed-in account's keys and records as the data folder holds them. Sent once a sign-in
//! and read whole only by its task and its reducer, so held apart: every file that completes
//! the messages would otherwise parse the stores and the history layer for it.
struct VaultUnlocked {
    std::string user_id;
    std::shared_ptr<const VaultContents> contents;
};
//! The trust records written after a verification, or why not.
struct PeerVerificationSaved {
    std::string peer_user_id;
    std::optional<crypto::StoreFailure> error;
};
//! A direct conversation's page (or pinned messages) decrypted off the loop.
struct DirectPageDecrypted {
    std::string conversation_id;
    std::uint64_t ticket = 0;
    bool pinned = false;
    std::vector<api::Message> messages;
    std::vector<std::string> notices;
};
//! The encrypted history copy of a direct message or edit, or why it could not be made; a new
//! message's copy names its outbox entry (`copy_id`).
struct DirectBodySealed {
    std::string conversation_id;
    std::optional<std::string> edit_message_id;
    std::expected<std::string, crypto::SealFailure> body;
    std::optional<api::FileUpload> upload;
    std::vector<std::string> notices;
    std::optional<std::string> copy_id{};
};
}  // namespace msg

using CryptoMsgVariant = std::variant<msg::GroupKeyReady, msg::GroupKeyFailed, msg::LocalFileSaved,
                                      msg::VaultUnlocked, msg::PeerVerificationSaved, msg::DirectPageDecrypted,
                                      msg::DirectBodySealed, msg::SettingsSaved>;
using CryptoMsg = AreaVariant<CryptoMsgVariant>;

}  // namespace quorvane
