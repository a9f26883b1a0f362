#pragma once
// Protection of secrets at rest for the current user: AES-256-GCM under one 32-byte master key
// per user. The key lives in the Secret Service (through libsecret) when one answers on the
// session bus, else in a 0600 key file outside the data folder. A blob sealed under one user's
// key opens for no one else.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace quorvane::platform {

using Bytes = std::vector<std::uint8_t>;
using MasterKey = std::array<std::uint8_t, 32>;

//! Seals `plain` for the current user, creating the user's master key on first use.
//! The result is nonce (12) ‖ ciphertext ‖ tag (16); none when no key can be had.
std::optional<Bytes> protect(std::span<const std::uint8_t> plain);
//! Opens what `protect` sealed for this user; none for another user's blob, a damaged one, or
//! when the user has no master key. Never creates a key.
std::optional<Bytes> unprotect(std::span<const std::uint8_t> sealed);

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
//! (0700 folder, 0600 file, never replacing a file another start created meanwhile). A file
//! that is not a regular 32-byte file of this user, or readable by others, gives none.
std::optional<MasterKey> key_file_master_key(const std::filesystem::path& file, bool create);

//! Outcome of asking the Secret Service.
enum class SecretServiceState { NoService, Found, Missing };
struct SecretServiceAnswer {
    SecretServiceState state = SecretServiceState::NoService;
    std::optional<MasterKey> key;
};
//! Looks the key up in the Secret Service of the session bus. NoService when there is no bus
//! or nothing answers; Missing when the service holds no (usable) key.
SecretServiceAnswer secret_service_lookup();
//! Stores a new random key in the default collection; none when the service refuses.
std::optional<MasterKey> secret_service_create();
//! Removes the stored key (tests only clean up with it).
bool secret_service_clear();

//! The user's master key: the Secret Service's when it holds one, else the key file's; with
//! `create` a missing key is made in the Secret Service when one answers, else in the key file.
std::optional<MasterKey> master_key(bool create);

}  // namespace quorvane::platform
