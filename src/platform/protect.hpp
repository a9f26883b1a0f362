#pragma once
// Protection of secrets at rest for the current user: AES-256-GCM under one 32-byte master key
// per user. The key lives in the Secret Service (through libsecret) when one answers on the
// session bus, else in a 0600 key file outside the data folder. A blob sealed under one user's
// key opens for no one else.
#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace quorvane::platform {

using Bytes = std::vector<std::uint8_t>;
using MasterKey = std::array<std::uint8_t, 32>;

//! Why sealing or opening failed. Locked, Unavailable and the two key file failures say nothing
//! about the blob: the key exists but cannot be had now, so what was sealed must be kept, not
//! replaced.
enum class ProtectFailure {
    Locked,             // the Secret Service holds the key in a collection that stays locked
    Unavailable,        // the Secret Service runs but did not answer usably
    NoKey,              // this user has no master key (and none could be made)
    Refused,            // the blob does not open under the key (another user's, or damaged)
    KeyFileNotYours,    // the key file belongs to another user
    KeyFileNotPrivate,  // the key file is a link, or others may open it and it could not be made private
    KeyFileNotAKey,     // the key file is no regular file of a key's size (cut short, or something else)
};

//! Seals `plain` for the current user, creating the user's master key on first use.
//! The result is nonce (12) ‖ ciphertext ‖ tag (16).
std::expected<Bytes, ProtectFailure> protect(std::span<const std::uint8_t> plain);
//! Opens what `protect` sealed for this user. Never creates a key.
std::expected<Bytes, ProtectFailure> unprotect(std::span<const std::uint8_t> sealed);

// The parts, open to tests of each key holder.

//! AES-256-GCM with a fresh random nonce; `aad` is authenticated, not stored.
std::optional<Bytes> seal(const MasterKey& key, std::span<const std::uint8_t> plain,
                          std::span<const std::uint8_t> aad = {});
std::optional<Bytes> open(const MasterKey& key, std::span<const std::uint8_t> sealed,
                          std::span<const std::uint8_t> aad = {});

//! The key file used when no Secret Service answers: "quorvane-keys/protect.key" under the
//! local data home; none when no home is known.
std::optional<std::filesystem::path> default_key_file();

//! Reads the key in `file`; with `create`, makes a new random one when the file is missing
//! (0700 folder, 0600 file, never replacing a file another start created meanwhile). This
//! user's file that others may open is made 0600 first (and its folder 0700). A file that
//! exists but does not qualify is never replaced: another user's gives KeyFileNotYours, a link
//! KeyFileNotPrivate, and one that is no regular 32-byte file KeyFileNotAKey.
std::expected<MasterKey, ProtectFailure> key_file_master_key(const std::filesystem::path& file, bool create);

//! Outcome of asking the Secret Service.
enum class SecretServiceState { NoService, Found, Missing, Locked, Unavailable };
struct SecretServiceAnswer {
    SecretServiceState state = SecretServiceState::NoService;
    std::optional<MasterKey> key;
};
//! Looks the key up in the Secret Service of the session bus. NoService when there is no bus
//! or no service on it; Missing when the service holds no (usable) key; Locked when the key's
//! collection stays locked. With `ask_unlock` a locked key is asked to be unlocked first (the
//! desktop shows its unlock prompt).
SecretServiceAnswer secret_service_lookup(bool ask_unlock = true);
//! Stores a new random key in the default collection, asking to unlock it when locked. Refused
//! when the service already holds a key, readable or not: a stored key is never replaced. NoKey
//! when the service has no default collection to keep one in.
std::expected<MasterKey, ProtectFailure> secret_service_create();
//! Removes the stored key and what this process remembers of any key (tests clean up with it,
//! and stand for a new start with it).
bool secret_service_clear();
//! Locks the default collection (tests lock it to stand for a desktop whose keyring is locked).
bool secret_service_lock();

//! The user's master key: the Secret Service's when one runs, else the key file's. A key file
//! written while no service ran is still read. A missing key is made (with `create`) in the
//! Secret Service when one runs, and in the key file only when none does or the one that runs
//! has no keyring to keep it in; a locked or unanswering service never leads to a new key anywhere.
std::expected<MasterKey, ProtectFailure> master_key(bool create);

}  // namespace quorvane::platform
