/*
 * Sorts what is found at a store's path into missing, read, locked or unreadable, and moves files
 * out of the way under a timestamped name. Reading leaves a file at its path; a caller that wants
 * to start afresh makes the separate call that renames it, and may write only if that succeeds.
 */
#include "crypto/stores/store_file.hpp"

#include <chrono>
#include <ctime>
#include <system_error>

#include "crypto/stores/protected_file.hpp"

namespace quorvane::crypto {

StoreFile read_store_file(const std::filesystem::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and ends as
    // Unreadable, not Missing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return {};
    auto stored = read_file(path);
    if (!stored) return {StoreFileState::Unreadable, {}, {}};
    if (!is_protected_blob(*stored)) return {StoreFileState::Read, std::move(*stored), {}};
    auto opened = open_protected_content(*stored);
    if (opened) return {StoreFileState::Read, std::move(*opened), {}};
    std::string notice = keyring_notice(opened.error());
    // The notice decides the state: a key that may return gives a line and Locked, while `Refused`
    // gives none and Unreadable.
    const auto state = notice.empty() ? StoreFileState::Unreadable : StoreFileState::Locked;
    return {state, {}, std::move(notice)};
}

// For "a.json" and 0 seconds this gives "a.json.unreadable-19700101T000000Z". UTC keeps the names
// independent of the machine's time zone.
std::filesystem::path unreadable_name(const std::filesystem::path& path, std::int64_t unix_seconds) {
    const std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm utc{};
    ::gmtime_r(&t, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    return path.string() + ".unreadable-" + stamp;
}

std::expected<std::string, std::string> set_aside_unreadable(const std::filesystem::path& path) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    const std::string name = path.filename().string();
    std::filesystem::path aside = unreadable_name(path, now);
    std::error_code ec;
    // Never over an earlier kept file: a second one in the same second gets a number.
    for (int n = 2; std::filesystem::exists(std::filesystem::symlink_status(aside, ec)); ++n)
        aside = unreadable_name(path, now).string() + "-" + std::to_string(n);
    // A rename within one folder keeps the bytes as they are and frees the old name in one step.
    std::filesystem::rename(path, aside, ec);
    if (ec)
        return std::unexpected("Could not read " + name + ", nor keep it aside (" + ec.message() +
                               "): nothing is saved over it.");
    return "Could not read " + name + ": it was kept as " + aside.filename().string() + " and a new one is started.";
}

}  // namespace quorvane::crypto
