#pragma once
// The account's long-lived X25519 identity: the live link's static key and the key of the
// end-to-end encrypted history. Kept in the data folder as the protected file
// "tessaloy_{user id}.key": the public key's base64 on the first line, the secret's on the second.
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "crypto/history.hpp"

namespace quorvane::crypto {

std::filesystem::path identity_file_path(const std::filesystem::path& data_dir, std::string_view user_id);

//! The stored pair, or a new one made and stored when there is no file. Loads run one at a time
//! in the process. The file is written only when the pair is made or when an old plain file is
//! sealed; a file that cannot be read or does not hold a pair is an error and stays as it is.
std::expected<IdentityKeys, std::string> load_or_create_identity(const std::filesystem::path& data_dir,
                                                                 std::string_view user_id);

//! The loader the history operations take: the data folder's identity of a user.
IdentityLoader identity_loader(std::filesystem::path data_dir);

}  // namespace quorvane::crypto
