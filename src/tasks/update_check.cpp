/*
 * Finds, downloads, verifies and installs a new version of the program. download_update reads the
 * advertised version and, when it is newer, tries a small delta against the running executable
 * before falling back to the full package. Either way the new program's signature is verified
 * before the program and its signature are saved beside the executable. apply_update later
 * verifies the saved pair again and only then moves the new program over the old one. Every
 * download goes through fetch_limited, which sets the size cap and the timeout.
 */
#include "tasks/update_check.hpp"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <boost/beast/http/status.hpp>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/signature.hpp"
#include "net/http/url_policy.hpp"
#include "platform/bspatch.hpp"
#include "platform/self_replace.hpp"
#include "util/text.hpp"

namespace quorvane::update_check {
namespace {

namespace http = boost::beast::http;

// A sealed delta starts with these 4 bytes, then a 12-byte nonce at 4, then the ciphertext with
// its tag from 16 on; a 64-byte signature may follow at the very end.
constexpr std::string_view delta_magic = "QVD1";
constexpr std::size_t nonce_offset = 4;
constexpr std::size_t cipher_offset = 16;
constexpr std::size_t signature_size = 64;

// For messages to the user: 404 becomes "404 Not Found", and a code the library does not list,
// such as 799, becomes "799 <unknown status code>".
std::string status_line(unsigned code) {
    const auto status = http::int_to_status(code);
    const std::string reason =
        status == http::status::unknown ? std::string("<unknown status code>") : std::string(http::obsolete_reason(status));
    return std::to_string(code) + " " + reason;
}

// Nothing means the file could not be read; an empty file gives an empty list of bytes, which is a
// result.
std::optional<Bytes> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// Decrypts the bytes from 16 up to `end`, which lets the caller leave out a trailing signature.
// `end` must be at least 16, or the unsigned length wraps around; open_delta passes no less than
// 32.
std::optional<Bytes> open_sealed(const crypto::Key32& key, const Bytes& delta, std::size_t end) {
    crypto::Nonce12 nonce{};
    std::memcpy(nonce.data(), delta.data() + nonce_offset, nonce.size());
    return crypto::aes_gcm_open(key, nonce, crypto::ByteView(delta.data() + cipher_offset, end - cipher_offset));
}

// A package the server does not have is told by its refusal's status, not by the words.
UpdateError download_error(const std::string& advertised, const FetchFailure& full_error) {
    if (full_error.status == 404) return {UpdateError::Kind::NoPackage, advertised};
    return {UpdateError::Kind::DownloadFailed, advertised, full_error.text};
}

// The whole new program and the signature over it. Both roads verify the pair before handing it to
// save(), which does not check it again.
struct Update {
    Bytes bytes;
    Bytes signature;
};

// The delta road; nothing when any step of it fails, so the full download is tried.
runtime::Task<std::optional<Update>> try_delta(const UpdateSettings& settings, std::string advertised) {
    std::string url = settings.delta_base_url + delta_file_name(program_version, advertised);
    auto fetching = fetch_limited(std::move(url), delta_limit, settings.http);
    auto delta = co_await std::move(fetching);
    if (!delta) co_return std::nullopt;
    auto opened = open_delta(*delta, settings.delta_key);
    if (!opened) co_return std::nullopt;
    // The patch applies to the program as it is on disk now, so the file name asks for the delta
    // from program_version to the advertised one.
    const auto old_bytes = read_file(settings.executable);
    if (!old_bytes) co_return std::nullopt;
    auto patched = platform::apply_bspatch(*old_bytes, opened->patch);
    if (!patched) co_return std::nullopt;
    Bytes signature;
    if (opened->signature) {
        signature = std::move(*opened->signature);
    } else {
        // The delta brought no signature of its own, so the one published for the full package is
        // used: a correct patch yields the same bytes.
        auto fetching_signature = fetch_limited(settings.signature_url, signature_limit, settings.http);
        auto fetched = co_await std::move(fetching_signature);
        if (!fetched || fetched->size() != signature_size) co_return std::nullopt;
        signature = std::move(*fetched);
    }
    // The signature covers the patched program, not the delta. A patch applied to an unexpected
    // old file is therefore caught here, and the full download takes over.
    if (!verify_update_signature(*patched, signature, settings.signing_key)) co_return std::nullopt;
    co_return Update{std::move(*patched), std::move(signature)};
}

CheckOutcome save(const UpdateSettings& settings, Update update, const std::string& advertised) {
    if (settings.executable.empty()) return UpdateError{UpdateError::Kind::NoExecutable};
    auto saved = settings.executable;
    // Appends to the file name itself, without a separator: "Quorvane" becomes "Quorvane.new".
    // check_saved_update builds the same name and refuses any other.
    saved += ".new";
    if (auto written = platform::write_private_file(saved, update.bytes); !written)
        return UpdateError{UpdateError::Kind::NotSaved, advertised, written.error()};
    if (auto written = platform::write_private_file(signature_path(saved), update.signature); !written) {
        std::error_code ignored;
        // Without its signature the saved program could never be installed, so it is removed
        // again; the error worth reporting is the failed write, not a failed removal.
        std::filesystem::remove(saved, ignored);
        return UpdateError{UpdateError::Kind::SignatureNotSaved, advertised, written.error()};
    }
    return UpdateSaved{saved, advertised};
}

}  // namespace

// Reads the leading numeric parts and stops at the first that is not a plain number: "v1.2.3"
// gives 1, 2, 3, while "1.2-beta.4" gives just 1, because "2-beta" does not parse as a whole. An
// empty part or one too large for 64 bits stops it too. The result may be empty.
std::vector<std::uint64_t> version_parts(std::string_view version) {
    std::string_view rest = text::trim(version);
    while (!rest.empty() && rest.front() == 'v') rest.remove_prefix(1);
    std::vector<std::uint64_t> parts;
    for (;;) {
        const auto dot = rest.find('.');
        std::string_view part = rest.substr(0, dot);
        // std::from_chars does not accept a leading plus, so one is dropped here.
        if (!part.empty() && part.front() == '+') part.remove_prefix(1);
        std::uint64_t value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size()) break;
        parts.push_back(value);
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    return parts;
}

bool is_newer(std::string_view advertised, std::string_view current) {
    const auto theirs = version_parts(advertised);
    // Parts are compared as numbers from the left, so 1.10 is newer than 1.9. When one list is a
    // prefix of the other the longer wins, which makes 1.2.0 newer than 1.2. A text without a
    // readable number is never newer.
    return !theirs.empty() && theirs > version_parts(current);
}

std::string delta_file_name(std::string_view current, std::string_view advertised) {
    return "Quorvane-" + std::string(current) + "-" + std::string(advertised) + ".delta";
}

std::expected<DeltaPatch, std::string> open_delta(const Bytes& delta, std::string_view delta_key) {
    // The size is tested first so that memcmp does not read past a shorter delta.
    const bool sealed = delta.size() >= delta_magic.size() &&
                        std::memcmp(delta.data(), delta_magic.data(), delta_magic.size()) == 0;
    // Without the magic the bytes are taken as a bare patch with no signature, and try_delta then
    // fetches the published one.
    if (!sealed) return DeltaPatch{delta, std::nullopt};
    // The least a sealed delta can hold is 16 bytes of header and the 16-byte tag of an empty
    // ciphertext.
    if (delta.size() < 32) return std::unexpected(std::string("delta too short"));
    const auto key = crypto::base64_decode_exact<32>(delta_key);
    if (!key) return std::unexpected(std::string("delta key must be 32 bytes of base64"));
    // Nothing in the header tells whether a signature follows, so the split is tried first and the
    // tag decides. For 200 bytes, 16 to 135 are decrypted with the last 64 as the signature; if
    // that does not authenticate, 16 to 199 are tried as ciphertext alone. Below 96 bytes there is
    // no room for a signature.
    if (delta.size() >= cipher_offset + 16 + signature_size) {
        if (auto patch = open_sealed(*key, delta, delta.size() - signature_size)) {
            Bytes signature(delta.end() - signature_size, delta.end());
            return DeltaPatch{std::move(*patch), std::move(signature)};
        }
    }
    if (auto patch = open_sealed(*key, delta, delta.size())) return DeltaPatch{std::move(*patch), std::nullopt};
    return std::unexpected(std::string("delta does not decrypt"));
}

// Succeeds only for a signature by the key over exactly these bytes. An unusable key gets its own
// wording, apart from a mismatch, because then no download could pass.
std::expected<void, std::string> verify_update_signature(const Bytes& data, const Bytes& signature,
                                                         std::string_view signing_key) {
    if (signature.size() != signature_size)
        return std::unexpected("signature must be 64 raw bytes, got " + std::to_string(signature.size()));
    const auto key = crypto::base64_decode(signing_key);
    if (!key) return std::unexpected(std::string("embedded update key is invalid: not valid base64"));
    if (key->size() != 32) return std::unexpected(std::string("embedded update key must be 32 bytes"));
    const auto verified = crypto::ed25519_verify(*key, data, signature);
    if (verified) return {};
    if (verified.error() == crypto::SignatureError::BadKey)
        return std::unexpected(std::string("embedded update key is invalid: not an Ed25519 public key"));
    return std::unexpected(std::string("signature doesn't match the downloaded exe"));
}

// The settings are taken by value, so the limits set here do not reach the caller's copy. The
// bytes come back only for a 2xx status.
runtime::Task<std::expected<Bytes, FetchFailure>> fetch_limited(std::string url, FetchLimit limit,
                                                                client::HttpSettings http) {
    // Status 0 stands for a failure that is not an HTTP refusal; download_error relies on the
    // status to tell a missing package from the rest.
    const auto failed = [](unsigned status, std::string text) {
        return std::unexpected(FetchFailure{status, std::move(text)});
    };
    // An update replaces the program: it never comes over plain HTTP from another machine.
    if (!client::https_or_loopback(url)) co_return failed(0, "refused " + url + ": update downloads need https://");
    http.request_timeout = limit.timeout;
    http.body_limit = limit.cap;
    client::HttpClient http_client(http);
    client::HttpRequest get;
    get.url = std::move(url);
    client::HttpResult result = co_await http_client.send(std::move(get));
    if (!result) {
        const auto& failure = result.error();
        // A refusal is told as such even when its body is too long to read.
        if (failure.over_limit && (failure.status < 200 || failure.status > 299))
            co_return failed(failure.status, "server returned HTTP " + status_line(failure.status));
        // A length announced by the server can be named in the message; a body that merely ran
        // past the cap has no known size.
        if (failure.declared_length)
            co_return failed(0, "download too large (" + std::to_string(*failure.declared_length) + " bytes)");
        if (failure.over_limit) co_return failed(0, "download exceeded the size cap");
        co_return failed(0, "download failed: " + failure.description);
    }
    if (result->status < 200 || result->status > 299)
        co_return failed(result->status, "server returned HTTP " + status_line(result->status));
    co_return Bytes(result->body.begin(), result->body.end());
}

UpdateSettings configured_settings() {
    auto env = [](const char* name) {
        // getenv gives null for an unset variable, and a std::string must not be built from null.
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    UpdateSettings s;
    std::string base = env("QUORVANE_UPDATE_URL");
    // All four addresses come from the one base. When it is unset they stay empty, which
    // download_update reports as NoServer.
    if (!base.empty()) {
        if (!base.ends_with('/')) base += '/';
        s.version_url = base + "version.txt";
        s.delta_base_url = base + "deltas/";
        s.full_package_url = base + "Quorvane";
        s.signature_url = base + "Quorvane.sig";
    }
    s.signing_key = env("QUORVANE_UPDATE_SIGNING_KEY");
    s.delta_key = env("QUORVANE_UPDATE_DELTA_KEY");
    // If the path cannot be found the executable stays empty; download_update and
    // check_saved_update both test for that.
    if (auto exe = platform::executable_path()) s.executable = std::move(*exe);
    return s;
}

// The settings are a parameter by value and so live in this coroutine's frame; try_delta holds a
// reference to them while it is awaited.
runtime::Task<CheckOutcome> download_update(UpdateSettings settings) {
    if (settings.version_url.empty())
        co_return UpdateError{UpdateError::Kind::NoServer};
    auto fetching_version = fetch_limited(settings.version_url, version_limit, settings.http);
    auto version = co_await std::move(fetching_version);
    // A check that could not ask is not "up to date": the user is told it failed.
    if (!version) co_return UpdateError{UpdateError::Kind::VersionNotRead, {}, version.error().text};
    const std::string body = text::from_utf8_lossy(std::string_view(reinterpret_cast<const char*>(version->data()), version->size()));
    const std::string advertised(text::trim(body));
    if (advertised.empty()) co_return UpdateError{UpdateError::Kind::NoVersion};
    // Also the answer when the advertised text holds no readable version number.
    if (!is_newer(advertised, program_version)) co_return NoUpdate{};
    // This and the next check come before any package is fetched, so nothing is downloaded that
    // could not be installed.
    if (settings.executable.empty()) co_return UpdateError{UpdateError::Kind::NoExecutable, advertised};
    if (!platform::can_replace(settings.executable))
        co_return UpdateError{UpdateError::Kind::CannotReplace, advertised};

    auto delta_road = try_delta(settings, advertised);
    auto from_delta = co_await std::move(delta_road);
    // Once the delta has given a verified program the full package is not tried, even when saving
    // fails: the same write would be needed again.
    if (from_delta) co_return save(settings, std::move(*from_delta), advertised);

    auto fetching_full = fetch_limited(settings.full_package_url, full_package_limit, settings.http);
    auto full = co_await std::move(fetching_full);
    if (!full) co_return download_error(advertised, full.error());
    auto fetching_signature = fetch_limited(settings.signature_url, signature_limit, settings.http);
    auto signature = co_await std::move(fetching_signature);
    // A signature of any length but 64 counts as missing, so BadSignature is left for one that was
    // checked and refused.
    if (!signature || signature->size() != signature_size)
        co_return UpdateError{UpdateError::Kind::NoSignature, advertised};
    if (auto verified = verify_update_signature(*full, *signature, settings.signing_key); !verified)
        co_return UpdateError{UpdateError::Kind::BadSignature, advertised, verified.error()};
    co_return save(settings, Update{std::move(*full), std::move(*signature)}, advertised);
}

// The one rule for the signature's name, "Quorvane.new.sig" for "Quorvane.new"; saving, checking
// and installing must all agree on it.
std::filesystem::path signature_path(const std::filesystem::path& saved) {
    auto path = saved;
    path += ".sig";
    return path;
}

std::expected<void, api::InstallFailure> check_saved_update(const UpdateSettings& settings,
                                                           const std::filesystem::path& saved) {
    using Kind = api::InstallFailure::Kind;
    // This and the path check return before the cleanup below, so a file at an unexpected path is
    // neither read nor deleted.
    if (settings.executable.empty()) return std::unexpected(api::InstallFailure{Kind::NotUpdatable});
    auto expected_path = settings.executable;
    expected_path += ".new";
    // Only the file this program saved beside itself is ever moved over it.
    if (saved != expected_path) return std::unexpected(api::InstallFailure{Kind::Moved});
    const auto bytes = read_file(saved);
    const auto signature = read_file(signature_path(saved));
    // Starts as a success; each branch below can only turn it into a failure.
    std::expected<void, api::InstallFailure> checked;
    if (!bytes) {
        checked = std::unexpected(api::InstallFailure{Kind::Unreadable});
    } else if (!signature) {
        checked = std::unexpected(api::InstallFailure{Kind::SignatureMissing});
    } else if (auto verified = verify_update_signature(*bytes, *signature, settings.signing_key); !verified) {
        checked = std::unexpected(api::InstallFailure{Kind::BadSignature, std::move(verified.error())});
    }
    // A pair that fails is deleted, both files, so it is not offered again and a new download is
    // needed.
    if (!checked) {
        std::error_code ignored;
        std::filesystem::remove(saved, ignored);
        std::filesystem::remove(signature_path(saved), ignored);
    }
    return checked;
}

void apply_update(const UpdateSettings& settings, const std::filesystem::path& saved, bool restart) {
    // Verified again right before the move, since the files may have changed on disk after the
    // download. On failure the running program stays as it is and nothing is started.
    if (!check_saved_update(settings, saved)) return;
    std::error_code ignored;
    if (!platform::replace_keeping_mode(saved, settings.executable)) return;
    // Removed only after the move succeeded; a failed move leaves the signature in place for
    // another attempt.
    std::filesystem::remove(signature_path(saved), ignored);
    if (restart) {
        // The new program is started with its path alone; arguments of the current run are not
        // passed on.
        const std::vector<std::string> argv{settings.executable.string()};
        (void)platform::spawn_detached(argv);
    }
}

}  // namespace quorvane::update_check
