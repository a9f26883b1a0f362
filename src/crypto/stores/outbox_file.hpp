#pragma once
// The outbox: direct messages that went over the live link and whose history copy the backend
// has not confirmed yet ("outbox/{user id}.json", protected). A client stopped between the link
// and the backend finds them at its next start and stores their copies then, so the message is
// not one its sender never sees and its peer keeps only until it restarts. A file that cannot
// be opened is set aside ("….unreadable-…") and a new one begun; a set-aside file that opens
// later (its key is back) has its entries taken into the outbox again.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::crypto {

struct OutboxEntry {
    std::string id;  // fixed when the message was written; every stored copy of it carries it
    std::string conversation_id;
    std::string peer_user_id;
    std::string text;
    std::int64_t sent_at = 0;  // milliseconds since 1970-01-01 UTC, when it went over the link
    //! The photo or voice note that went with it (its caption is `text`), and its type; none
    //! for a text alone. Shared: the state hands it to every save without a copy.
    std::shared_ptr<const std::vector<std::uint8_t>> attachment{};
    std::string attachment_mime{};
    //! The backend's time of the newest message the sender had seen in the conversation when it
    //! wrote this one; none in files of earlier versions.
    std::optional<std::int64_t> seen_at{};
    //! The mark of the last message from the other side the sender had seen when it wrote this
    //! one, which every copy of it carries; none in files of earlier versions.
    std::optional<std::string> seen_mark{};
    //! The backend's words when it refused the copy for good: the entry stays, is not sent again
    //! until the user asks, and lets the entries behind it by.
    std::optional<std::string> refusal{};
    bool operator==(const OutboxEntry& other) const;  // attachments by their bytes
};

//! The most the outbox holds: a send beyond either is refused, so that a friend who stays away
//! cannot make every start read hundreds of megabytes.
inline constexpr std::size_t outbox_entry_limit = 100;
inline constexpr std::size_t outbox_byte_limit = 50u * 1024u * 1024u;  // texts and attachments
//! Whether an entry of `text_bytes` and `attachment_bytes` still fits beside `entries`.
bool outbox_has_room(const std::vector<OutboxEntry>& entries, std::size_t text_bytes, std::size_t attachment_bytes);

struct LoadedOutbox {
    std::vector<OutboxEntry> entries;
    //! Lines for the user: a file set aside.
    std::vector<std::string> notices;
};

//! The account's outbox, with the entries of set-aside outboxes that open now (those files are
//! removed once the outbox holding their entries is written). A file that cannot be opened is
//! set aside and the outbox starts empty.
LoadedOutbox load_outbox(const std::filesystem::path& data_dir, std::string_view user_id);
//! Replaces the account's outbox with `entries`; an attachment is kept in the file with its entry.
//! A file there that cannot be opened is set aside first, never written over.
std::expected<void, std::string> save_outbox(const std::filesystem::path& data_dir, std::string_view user_id,
                                             const std::vector<OutboxEntry>& entries);

}  // namespace quorvane::crypto
