#pragma once
// The outbox: direct messages that went over the live link and whose history copy the backend
// has not confirmed yet ("outbox/{user id}.json", protected). A client stopped between the link
// and the backend finds them at its next start and stores their copies then, so the message is
// not one its sender never sees and its peer keeps only until it restarts.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::crypto {

struct OutboxEntry {
    std::string id;  // the message's local echo id
    std::string conversation_id;
    std::string peer_user_id;
    std::string text;
    std::int64_t sent_at = 0;  // milliseconds since 1970-01-01 UTC, when it went over the link
    //! The photo or voice note that went with it (its caption is `text`), and its type; none
    //! for a text alone. Shared: the state hands it to every save without a copy.
    std::shared_ptr<const std::vector<std::uint8_t>> attachment{};
    std::string attachment_mime{};
    bool operator==(const OutboxEntry& other) const;  // attachments by their bytes
};

//! The account's outbox; empty when there is none, or when it cannot be read.
std::vector<OutboxEntry> load_outbox(const std::filesystem::path& data_dir, std::string_view user_id);
//! Replaces the account's outbox with `entries`; an attachment is kept in the file with its entry.
std::expected<void, std::string> save_outbox(const std::filesystem::path& data_dir, std::string_view user_id,
                                             const std::vector<OutboxEntry>& entries);

}  // namespace quorvane::crypto
