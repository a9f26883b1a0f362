#pragma once
// The group keys this account holds, one (epoch, key) pair per conversation, kept in the
// protected file "group_keys_{user id}.json" of the data folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/bytes.hpp"

namespace quorvane::crypto {

struct HeldGroupKey {
    std::uint32_t epoch = 0;
    Key32 key{};
    bool operator==(const HeldGroupKey&) const = default;
};

struct GroupKeyStore {
    std::filesystem::path path;  // empty when the user id cannot form a file name: memory only
    std::map<std::string, HeldGroupKey, std::less<>> keys;
    //! The file exists but was not read (the keyring is locked, or it could not be kept aside):
    //! it is read again before a write, and never written over unread.
    bool file_unread = false;
    //! For the user, once: the file was kept aside unreadable, or the keyring is locked.
    std::optional<std::string> notice;

    std::optional<HeldGroupKey> get(std::string_view conversation_id) const;
    //! Replaces the conversation's pair and rewrites the file atomically. The pair stays in
    //! memory whatever follows; the error says why the file was not written.
    std::expected<void, std::string> put(std::string_view conversation_id, std::uint32_t epoch, const Key32& key);
    //! Rewrites the file with the pairs held (a file not read yet is read first, never written
    //! over unread).
    std::expected<void, std::string> save();

    bool operator==(const GroupKeyStore&) const = default;
};

GroupKeyStore load_group_key_store(const std::filesystem::path& data_dir, std::string_view user_id);

std::string group_key_store_json(const GroupKeyStore& store);
//! The entries of a store file; entries whose key is not 32 bytes of base64 are dropped.
std::optional<std::map<std::string, HeldGroupKey, std::less<>>> parse_group_key_store_json(std::string_view text);

}  // namespace quorvane::crypto
