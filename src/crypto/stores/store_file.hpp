#pragma once
// Reading a store's file without ever losing it. A file that exists but cannot be read is kept
// aside under a name that says so before a new one is started; a file that cannot be read only
// for now (the keyring holding the master key is locked) is left as it is and never written
// over. The lines for the user say what happened, once.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::crypto {

//! Lines for the user about the stores an operation touched: files kept aside, a locked keyring.
using StoreNotices = std::vector<std::string>;

inline constexpr std::string_view keyring_locked =
    "The system keyring is locked: unlock it to open your keys and saved messages. Nothing is saved over them "
    "until then.";
//! A Secret Service that runs but does not answer usably: no unlocking helps, so none is asked for.
inline constexpr std::string_view keyring_unavailable =
    "The system keyring is unavailable: your keys and saved messages stay as they are, and nothing is saved over "
    "them until it answers again.";

enum class StoreFileState {
    Missing,     // no file: the store starts empty
    Read,        // `content` holds the plain content
    Locked,      // a protected file whose key cannot be had now: keep it, write nothing over it (`notice` says why)
    Unreadable,  // a file that will never open (damaged, sealed under a key that is gone)
};
struct StoreFile {
    StoreFileState state = StoreFileState::Missing;
    std::vector<std::uint8_t> content;
    //! Locked: the line for the user (`keyring_locked`, `keyring_unavailable`, or what is wrong
    //! with the key file).
    std::string notice;
};

//! Reads a store's file; a protected blob is opened, plain bytes are taken as they are.
StoreFile read_store_file(const std::filesystem::path& path);

//! Moves a file that cannot be read to "<name>.unreadable-<UTC time>" beside it, so the next
//! save starts a new file and the old content stays for the user. Gives the line that tells the
//! user; when the file cannot be moved, the error is that line, and the caller must not write
//! over the file.
std::expected<std::string, std::string> set_aside_unreadable(const std::filesystem::path& path);

//! The name a file is kept aside under: "<name>.unreadable-YYYYMMDDTHHMMSSZ".
std::filesystem::path unreadable_name(const std::filesystem::path& path, std::int64_t unix_seconds);

}  // namespace quorvane::crypto
