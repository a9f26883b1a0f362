#include "crypto/stores/identity_file.hpp"

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/key_publication.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "util/text.hpp"

namespace quorvane::crypto {

namespace {

constexpr std::string_view unreadable = "couldn't read the key file for secure links";
constexpr std::string_view corrupt = "the key file for secure links is damaged";

std::vector<std::string_view> non_empty_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = text::trim(line);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

struct StoredPair {
    X25519KeyPair pair;
    bool protected_on_disk = false;  // false: an old plain file, to be sealed once
};

std::expected<StoredPair, std::string> read_pair(const std::filesystem::path& path) {
    auto stored = read_file(path);
    if (!stored) return std::unexpected(std::string(unreadable));
    const bool sealed = is_protected_blob(*stored);
    std::optional<Bytes> bytes;
    if (sealed) {
        auto opened = open_protected_content(*stored);
        // Locked is not lost: the key is there once the keyring is unlocked.
        if (!opened && opened.error() != OpenFailure::Refused)
            return std::unexpected(std::string(keyring_notice(opened.error())));
        if (opened) bytes = std::move(*opened);
    } else {
        bytes = std::move(*stored);
    }
    if (!bytes) return std::unexpected(std::string(unreadable));
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    std::optional<std::array<std::uint8_t, 32>> public_key;
    std::optional<std::array<std::uint8_t, 32>> secret;
    if (text::is_valid_utf8(content)) {
        const auto lines = non_empty_lines(content);
        if (lines.size() >= 2) {
            public_key = base64_decode_exact<32>(lines[0]);
            secret = base64_decode_exact<32>(lines[1]);
        }
    }
    wipe(*bytes);
    if (!public_key || !secret) return std::unexpected(std::string(corrupt));
    return StoredPair{X25519KeyPair{*secret, *public_key}, sealed};
}

std::expected<void, std::string> write_pair(const std::filesystem::path& path, const X25519KeyPair& pair) {
    std::string content = base64_encode(pair.public_key) + "\n" + base64_encode(pair.secret) + "\n";
    auto written = write_protected_file(
        path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    wipe(std::span(reinterpret_cast<std::uint8_t*>(content.data()), content.size()));
    return written;
}

// Every task that needs the key loads it (the link, the history, the group keys), often at once
// after sign-in: one at a time, so two first loads cannot each make a key and replace the other's.
std::mutex& identity_files_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::filesystem::path identity_file_path(const std::filesystem::path& data_dir, std::string_view user_id) {
    return data_dir / ("tessaloy_" + std::string(user_id) + ".key");
}

std::expected<IdentityKeys, std::string> load_or_create_identity(const std::filesystem::path& data_dir,
                                                                 std::string_view user_id) {
    if (!id_fits_path(user_id)) return std::unexpected(std::string("user id cannot name a key file"));
    const auto path = identity_file_path(data_dir, user_id);
    std::lock_guard lock(identity_files_lock());
    create_private_dirs(data_dir);
    std::error_code ec;
    // Only a file known to be missing makes a new key: one that cannot be looked at is an error,
    // since a new key would replace the account key and with it every stored history.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) return std::unexpected(ec.message());
    StoredPair stored;
    const bool exists = std::filesystem::exists(status);
    if (exists) {
        auto read = read_pair(path);
        if (!read) return std::unexpected(std::move(read.error()));
        stored = *read;
    } else {
        stored.pair = x25519_generate();
    }
    IdentityKeys keys{stored.pair.secret, base64_encode(stored.pair.public_key)};
    // Written only when made, or to seal an old plain file: a key read back is never rewritten.
    if (!exists || !stored.protected_on_disk) {
        auto written = write_pair(path, stored.pair);
        if (!written) {
            wipe(stored.pair.secret);
            wipe(keys.secret);
            return std::unexpected(std::move(written.error()));
        }
        // A key made here starts its record: nothing sent before its first publication was
        // sealed for it. Without the record the key only knows less (as one made before records).
        if (!exists) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            KeyPublication record{keys.public_b64, std::chrono::duration_cast<std::chrono::milliseconds>(now).count(), {}, {}};
            (void)save_key_publication(data_dir, user_id, record);
        }
    }
    wipe(stored.pair.secret);
    return keys;
}

IdentityLoader identity_loader(std::filesystem::path data_dir) {
    return [dir = std::move(data_dir)](std::string_view user_id) { return load_or_create_identity(dir, user_id); };
}

}  // namespace quorvane::crypto
