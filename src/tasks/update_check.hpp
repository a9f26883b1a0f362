#pragma once
// The self-update: asks the update server for its newest version and, when it is newer than this
// build, makes the new executable (by patching the running one with a small delta, else by
// downloading it whole), checks its Ed25519 signature and saves it beside the executable. At
// quit the saved file is checked once more and renamed over the executable. A copy the user may
// not replace (a system-wide installation) only says that an update is available.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/http/http_client.hpp"
#include "records/update_failure.hpp"
#include "runtime/asio.hpp"
#include "util/program_version.hpp"

namespace quorvane::update_check {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::string_view program_version = util::program_version;

//! Per-request size caps and time limits.
struct FetchLimit {
    std::size_t cap = 0;
    std::chrono::seconds timeout{};
};
inline constexpr FetchLimit version_limit{1024, std::chrono::seconds(15)};
inline constexpr FetchLimit delta_limit{std::size_t{64} * 1024 * 1024, std::chrono::seconds(60)};
inline constexpr FetchLimit signature_limit{4096, std::chrono::seconds(30)};
inline constexpr FetchLimit full_package_limit{std::size_t{256} * 1024 * 1024, std::chrono::seconds(300)};

//! Where updates come from and what vouches for them, supplied by the configuration.
struct UpdateSettings {
    std::string version_url;
    std::string delta_base_url;    // the delta's file name is appended to it
    std::string full_package_url;
    std::string signature_url;
    std::string signing_key;       // base64 of the 32-byte Ed25519 public key
    std::string delta_key;         // base64 of the 32-byte AES-256-GCM key of encrypted deltas
    std::filesystem::path executable;  // the running executable
    client::HttpSettings http{};   // each request's caps and limits are set over these
};

//! The settings this installation is configured with: "QUORVANE_UPDATE_URL" (the update
//! server's folder: "version.txt", "deltas/", "Quorvane" and "Quorvane.sig" in it),
//! "QUORVANE_UPDATE_SIGNING_KEY" and "QUORVANE_UPDATE_DELTA_KEY" (base64), read from the
//! environment and the ".env" files; the running executable from the system. Nothing is built
//! in: without a server and a signing key no update is ever taken.
UpdateSettings configured_settings();

//! Nothing newer exists.
struct NoUpdate {};
//! A newer executable was saved, checked, at `path`.
struct UpdateSaved {
    std::filesystem::path path;
    std::string version;
};
using UpdateError = api::UpdateFailure;
using CheckOutcome = std::variant<NoUpdate, UpdateSaved, UpdateError>;

//! The leading decimal parts of a version text ("v0.2.0-rc" gives 0, 2).
std::vector<std::uint64_t> version_parts(std::string_view text);
//! Whether `advertised` names a later version than `current`.
bool is_newer(std::string_view advertised, std::string_view current);

//! The delta's file name for a move from `current` to `advertised`.
std::string delta_file_name(std::string_view current, std::string_view advertised);

//! A delta as a bsdiff patch, with the new executable's signature when the delta carries one.
struct DeltaPatch {
    Bytes patch;
    std::optional<Bytes> signature;
};
//! Unwraps an encrypted "QVD1" delta (its tag authenticates the patch before anything reads it);
//! anything else is taken as a plain patch. Fails when an encrypted delta cannot be opened.
std::expected<DeltaPatch, std::string> open_delta(const Bytes& delta, std::string_view delta_key);

//! Success when `signature` signs `data` under the signing key.
std::expected<void, std::string> verify_update_signature(const Bytes& data, const Bytes& signature,
                                                         std::string_view signing_key);

//! A download that did not come: the HTTP status of a refusal (0 when none came), and its words.
struct FetchFailure {
    unsigned status = 0;
    std::string text;
    bool operator==(const FetchFailure&) const = default;
};

//! GETs `url` with a fresh client limited to `limit`: the body, or why not.
runtime::Task<std::expected<Bytes, FetchFailure>> fetch_limited(std::string url, FetchLimit limit,
                                                                client::HttpSettings http);

//! The whole check; never fails past its outcome.
runtime::Task<CheckOutcome> download_update(UpdateSettings settings);

//! The saved update's signature file.
std::filesystem::path signature_path(const std::filesystem::path& saved);

//! Checks the saved update before anything is replaced: only the file saved beside the running
//! executable, whole and signed under the signing key, passes. A file that fails is deleted with
//! its signature; the failure says why.
std::expected<void, api::InstallFailure> check_saved_update(const UpdateSettings& settings, const std::filesystem::path& saved);

//! At quit or restart: checks the saved update once more and puts it over the executable, then,
//! for a restart, starts the new executable. A saved update that fails the check is deleted with
//! its signature and the program leaves as it is. Reports nothing.
void apply_update(const UpdateSettings& settings, const std::filesystem::path& saved, bool restart);

}  // namespace quorvane::update_check
