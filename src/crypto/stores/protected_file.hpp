#pragma once
// The files the client keeps in its data folder (crypto/stores/local_folder.hpp). Secrets go
// through the protected-file functions ("VKDP" "1" and the sealed content); every store writes
// through one atomic writer, so a crash or a full disk leaves the old file or the new one, never
// a torn one.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::crypto {

using Bytes = std::vector<std::uint8_t>;

//! Whether an id may become part of a file or folder name: not empty, not "." or "..", and
//! without "/", "\\" or ":". Stores read an id that fails as a missing file and write nothing.
bool id_fits_path(std::string_view id);

//! "VKDP", "1" and the content sealed for the current user, or the error
//! "DPAPI CryptProtectData failed" when it cannot be sealed.
std::expected<Bytes, std::string> protect_blob(std::span<const std::uint8_t> content);

//! Protects `content` and replaces the file at `path` with it atomically. A failed
//! protection leaves the file untouched; a secret is never written in clear instead.
std::expected<void, std::string> write_protected_file(const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> content);

//! The plain content of a protected file, a plain file's content as stored, or none for a
//! missing file or a blob this user cannot open.
std::optional<Bytes> read_protected_file(const std::filesystem::path& path);

//! Whether stored bytes are a protected blob ("VKDP" "1" ahead of the sealed content).
bool is_protected_blob(std::span<const std::uint8_t> stored);

//! The plain content of stored bytes: a protected blob opened, plain bytes as they are; none
//! for a blob this user cannot open.
std::optional<Bytes> open_stored_content(Bytes stored);

//! Why a protected blob did not open: its key cannot be had now (a locked keyring, one that
//! does not answer, a key file that is there but not fit to use), or never.
enum class OpenFailure { KeyringLocked, KeyringUnavailable, KeyFileNotYours, KeyFileNotPrivate, KeyFileNotAKey, Refused };
//! The line for the user about a key that cannot be had now; empty for `Refused`.
std::string keyring_notice(OpenFailure failure);
//! The plain content of a protected blob ("VKDP" "1" and the sealed content).
std::expected<Bytes, OpenFailure> open_protected_content(std::span<const std::uint8_t> stored);

//! Creates `dir` and every missing folder above it with 0700: nothing the client keeps is for
//! other users. A folder that exists is left as it is.
void create_private_dirs(const std::filesystem::path& dir);

//! Writes `content` to a temporary file beside `path` ("<name>.tmp", 0600) and renames it over
//! `path`, creating missing parent folders with 0700. Readers see the old file or the new one.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::span<const std::uint8_t> content);
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view content);

//! The whole file, or none when it is missing, not a regular file or unreadable. A file of this
//! user's that others may open is made 0600 as it is read.
std::optional<Bytes> read_file(const std::filesystem::path& path);

}  // namespace quorvane::crypto
