#pragma once
// The encrypted history of conversations as the application state sees it: the history copy of
// an outgoing direct message, the decryption of every loaded page, and the account's keys and
// trust records after sign-in. The state passes in what these read of it; nothing here keeps
// state of its own.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/bytes.hpp"
#include "crypto/decrypt_cache.hpp"
#include "crypto/payload.hpp"
#include "crypto/ratchet.hpp"
#include "crypto/seal_failure.hpp"
#include "crypto/stores/group_key_store.hpp"
#include "crypto/stores/store_file.hpp"
#include "crypto/stores/trust_store.hpp"
#include "records/friend_records.hpp"
#include "records/message_records.hpp"

namespace quorvane::crypto {

//! The account's X25519 identity: the secret and the public key's base64 text.
struct IdentityKeys {
    Key32 secret{};
    std::string public_b64;
};
using IdentityLoader = std::function<std::expected<IdentityKeys, std::string>(std::string_view user_id)>;

//! What the history operations read of the application state.
struct HistoryContext {
    std::filesystem::path data_dir;
    std::string my_user_id;  // empty when signed out
    std::optional<std::string> conversation_id;
    std::optional<std::string> conversation_kind;
    std::optional<std::string> peer_user_id;
    std::span<const api::Friend> friends;
    const GroupKeyStore* group_keys = nullptr;
    const VerifiedPeerStore* verified_peers = nullptr;
    bool pad_messages = true;
    IdentityLoader load_identity;
    //! Where the lines for the user go: store files kept aside, saves that failed.
    StoreNotices* notices = nullptr;
    //! Since when (ms since the epoch, by this computer's clock, against the messages' times)
    //! this account's published key is another computer's, as far as this computer saw; none
    //! while it is this computer's.
    std::optional<std::int64_t> key_elsewhere_since;
};

//! What the history operations of one direct conversation read, as values a job carries off the
//! network loop: the peer's friend record (none when not a friend) and a copy of the trust records.
struct DirectHistory {
    std::filesystem::path data_dir;
    std::string my_user_id;
    std::string conversation_id;
    std::string peer_user_id;
    std::vector<api::Friend> peer_friend;
    VerifiedPeerStore verified_peers;
    bool pad_messages = true;
    std::optional<std::int64_t> key_elsewhere_since;  // as in `HistoryContext`
};
//! The context of those operations, loading the identity from the data folder; it reads
//! `direct`, which must outlive it.
HistoryContext history_context(const DirectHistory& direct, StoreNotices* notices);

inline constexpr std::string_view unable_to_decrypt = "Unable to decrypt";

//! The ratchet session with a friend who published a key; refused when the friend is verified
//! with another key.
std::expected<RatchetSession, SealFailure> open_dm_session_for(const HistoryContext& context,
                                                               std::string_view peer_user_id);

//! The "VKR3" body of an outgoing direct message; its unpadded payload goes into the decrypt
//! cache at once, since the sender can never decrypt its own message.
std::expected<std::string, SealFailure> encrypt_history_copy(const HistoryContext& context,
                                                             std::string_view conversation_id,
                                                             std::string_view peer_user_id,
                                                             const MessagePayload& payload);

inline constexpr std::string_view group_key_not_ready =
    "Encrypting… group key not ready yet. Wait a second or reopen the chat.";

//! The "VGK1" body of an outgoing message in a group, channel or voice conversation under the
//! held key. Without a key nothing goes out in clear: the error asks the user to wait while the
//! key is fetched.
std::expected<std::string, std::string> encrypt_group_payload(const GroupKeyStore* store,
                                                              std::string_view conversation_id,
                                                              const MessagePayload& payload, bool pad);

//! A page of a group, channel or voice conversation decrypted with the held key, in place; a
//! page of another kind stays as it is. Reads no file.
void decrypt_group_page(const GroupKeyStore* store, std::string_view kind, std::string_view conversation_id,
                        std::vector<api::Message>& messages);

//! Decrypts a page of the open conversation in place; order and length stay. A direct body the
//! session refuses says it was written for the account's other computer when it was sent at or
//! after `key_elsewhere_since`, or when the record beside this computer's key
//! (crypto/stores/key_publication.hpp) says the account's key was not this one's then.
void decrypt_conversation_page(const HistoryContext& context, std::vector<api::Message>& messages);
//! Gives the session at the page's first body or quote the cache cannot answer (called at most
//! once); nothing when there is none.
using SessionOpener = std::function<RatchetSession*()>;
//! Whether a body sent at this time (the backend's, ms) was sent while the account's published
//! key was not this computer's; asked only of bodies the session refused.
using SentElsewhere = std::function<bool(std::int64_t sent_at)>;
//! Direct messages through the cache, then the session; true when the cache gained entries. The
//! session changes in memory only: the caller saves the cache first, then the session. A page the
//! cache answers in full never asks for the session. A body the session refuses that was sent
//! while the account's key was another's (`sent_elsewhere`) was sealed for the account's other
//! computer (its session is made with that computer's key) and says so; any other stays
//! `Unopened::Unreadable`.
bool decrypt_dm_messages(std::vector<api::Message>& messages, DecryptCache& cache, const SessionOpener& open_session,
                         std::string_view associated_data, const SentElsewhere& sent_elsewhere);
//! The same where the account's key is another computer's from `key_elsewhere_since` on.
bool decrypt_dm_messages(std::vector<api::Message>& messages, DecryptCache& cache, const SessionOpener& open_session,
                         std::string_view associated_data, std::optional<std::int64_t> key_elsewhere_since = {});
//! The same with the session at hand (or none).
bool decrypt_dm_messages(std::vector<api::Message>& messages, DecryptCache& cache, RatchetSession* session,
                         std::string_view associated_data, std::optional<std::int64_t> key_elsewhere_since = {});
void decrypt_group_messages(std::vector<api::Message>& messages, const std::optional<HeldGroupKey>& key,
                            std::string_view conversation_id);

//! Puts a decrypted plaintext into a message: the payload's text and attachment key and nonce,
//! (and the time its sender wrote it, when the payload says), or the plaintext itself when it is
//! no payload; the message is then `sealed`.
void payload_text_or_raw(api::Message& message, std::string_view plaintext);
//! A reply quote: the payload's text (or the plaintext), cut to 80 characters and "…".
std::string reply_snippet(std::string_view plaintext);

struct UnlockedVault {
    std::string own_public_key;
    VerifiedPeerStore verified_peers;
    StoreNotices notices;  // for the user: a trust file kept aside
};
//! After sign-in: the account's public key text and trust records, or the loader's error (the
//! state says it is the key for secure links).
std::expected<UnlockedVault, std::string> unlock_local_history_vault(const std::filesystem::path& data_dir,
                                                                     std::string_view user_id,
                                                                     const IdentityLoader& load_identity);

}  // namespace quorvane::crypto
