#pragma once
// Messages: the record the views show, its reactions and quoted reply, the purge and search
// results, the REST reshaper of message listings and the memory of the user's own reactions
// (one per session, kept by the API client).
// App-side reading here is strict: a flag that is not a Boolean reads false.
#include <cstdint>
#include <expected>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/value/backend_value.hpp"

namespace quorvane::api {

struct Reaction {
    std::string emoji;
    std::uint32_t count = 0;
    bool reacted_by_me = false;
    bool operator==(const Reaction&) const = default;
};

//! The quoted message of a reply.
struct ReplyPreview {
    std::string author_name;
    std::string snippet;
    bool operator==(const ReplyPreview&) const = default;
};

//! Why a sealed body could not be opened (set only by decryption).
enum class Unopened : std::uint8_t {
    No,                // opened, or never sealed
    Unreadable,        // no key or session here opens it
    ForOtherComputer,  // the session here refused it, sent while the account's key was another computer's
};

struct Message {
    std::string id;
    std::string author_id;
    std::string author_name;
    std::string author_avatar_color;
    std::string author_avatar_image_url;
    bool author_is_bot = false;
    std::string body;  // the ciphertext of an encrypted message until it is decrypted
    std::string kind;  // "text", "call", ... as the backend sends it
    bool encrypted = false;
    std::string attachment_url;
    std::vector<Reaction> reactions;
    std::optional<ReplyPreview> reply_to;
    std::int64_t sent_at = 0;
    bool deleted = false;
    bool edited = false;
    bool pinned = false;
    // Key and nonce of an encrypted attachment; set only by decryption, never by decoding.
    std::optional<std::string> att_key;
    std::optional<std::string> att_nonce;
    //! When its sender says it wrote it, from its encrypted payload (set only by decryption): a
    //! history copy stored late carries it. `place_by_written_time` decides whether it shows by it.
    std::optional<std::int64_t> written_at;
    //! From its encrypted payload (set only by decryption): the id its sender fixed when it first
    //! wrote it, the same in every stored copy, and, with `written_at`, the backend's time of the
    //! newest message the sender had seen then.
    std::optional<std::string> copy_id;
    std::optional<std::int64_t> seen_at;
    //! From its encrypted payload (set only by decryption): the mark of the last message from the
    //! other side its writer had seen (`crypto::MessagePayload::seen_mark`).
    std::optional<std::string> seen_mark;
    //! The backend's own time, kept here once the message shows at its written time instead.
    std::optional<std::int64_t> stored_at;
    //! Its body came through the conversation's end-to-end encryption (opened from its ciphertext,
    //! or the line that it could not be opened, or over the live link). Set only by decryption
    //! and the live link, never by decoding: the backend's own flags vouch for nothing.
    bool sealed = false;
    Unopened unopened = Unopened::No;
    bool operator==(const Message&) const = default;
};

//! The reply of clearing a conversation: how many messages went, and whether any are left.
struct PurgeResult {
    std::uint64_t purged = 0;
    bool done = true;
    bool operator==(const PurgeResult&) const = default;
};

struct MessageSearchHit {
    std::string conversation_id;
    std::string label;  // "#conversation · author: body"
    std::string message_id;
    bool operator==(const MessageSearchHit&) const = default;
};

Message decode_message(const BackendObject& obj);
//! One reaction item; nothing when the item is not an Object.
std::optional<Reaction> decode_reactions(const BackendValue& item);
//! The reactions of the Object items, in order.
std::vector<Reaction> collect_reactions(const BackendArray& items);
//! A pinned-message row as a Message: its snippet as body, kind "text", pinned.
Message decode_pinned_message(const BackendObject& row);
//! Error replies come back cleaned; a non-Object Value gives "Unexpected server response".
std::expected<PurgeResult, std::string> decode_purge_result(BackendReply reply);
MessageSearchHit decode_message_search_hit(const BackendObject& row);

//! One REST message entry as an app-side message Object; any shape gives a complete object.
BackendValue reshape_message(std::string_view base_url, const RestValue& entry);

//! Whether the signed-in user has reacted to a message with an emoji, so that a toggle knows
//! whether to add or remove. Every operation holds the lock for its whole duration.
class ReactionFlags {
public:
    //! Above this many pairs the memory is emptied.
    static constexpr std::size_t limit = 10'000;

    //! The stored flag; false when the pair is unknown.
    bool get(std::string_view message_id, std::string_view emoji) const;
    void set(std::string message_id, std::string emoji, bool reacted);
    //! Records the reactions of one message listing (REST entries, before reshaping).
    void record_page(std::span<const RestValue> entries);
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, bool> flags_;
};

}  // namespace quorvane::api
