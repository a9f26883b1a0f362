#include "crypto/stores/identity_file.hpp"

#include <system_error>
#include <vector>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/stores/protected_file.hpp"
#include "util/text.hpp"

namespace quorvane::crypto {

namespace {

constexpr std::string_view unreadable = "couldn't read the tessaloy identity key";
constexpr std::string_view corrupt = "the tessaloy identity key file is corrupt";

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

std::expected<X25519KeyPair, std::string> read_pair(const std::filesystem::path& path) {
    auto bytes = read_protected_file(path);
    if (!bytes) return std::unexpected(std::string(unreadable));
    const std::string_view content(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!text::is_valid_utf8(content)) return std::unexpected(std::string(corrupt));
    const auto lines = non_empty_lines(content);
    if (lines.size() < 2) return std::unexpected(std::string(corrupt));
    auto public_key = base64_decode_exact<32>(lines[0]);
    auto secret = base64_decode_exact<32>(lines[1]);
    wipe(*bytes);
    if (!public_key || !secret) return std::unexpected(std::string(corrupt));
    return X25519KeyPair{*secret, *public_key};
}

}  // namespace

std::filesystem::path identity_file_path(const std::filesystem::path& data_dir, std::string_view user_id) {
    return data_dir / ("tessaloy_" + std::string(user_id) + ".key");
}

std::expected<IdentityKeys, std::string> load_or_create_identity(const std::filesystem::path& data_dir,
                                                                 std::string_view user_id) {
    if (!id_fits_path(user_id)) return std::unexpected(std::string("user id cannot name a key file"));
    const auto path = identity_file_path(data_dir, user_id);
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    X25519KeyPair pair;
    if (std::filesystem::exists(path, ec)) {
        auto read = read_pair(path);
        if (!read) return std::unexpected(std::move(read.error()));
        pair = *read;
    } else {
        pair = x25519_generate();
    }
    IdentityKeys keys{pair.secret, base64_encode(pair.public_key)};
    std::string content = keys.public_b64 + "\n" + base64_encode(pair.secret) + "\n";
    auto written = write_protected_file(
        path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
    wipe(std::span(reinterpret_cast<std::uint8_t*>(content.data()), content.size()));
    wipe(pair.secret);
    if (!written) {
        wipe(keys.secret);
        return std::unexpected(std::move(written.error()));
    }
    return keys;
}

IdentityLoader identity_loader(std::filesystem::path data_dir) {
    return [dir = std::move(data_dir)](std::string_view user_id) { return load_or_create_identity(dir, user_id); };
}

}  // namespace quorvane::crypto
