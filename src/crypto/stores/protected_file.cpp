/*
 * Seals, opens, reads and atomically replaces the byte contents of the client's files. On the way
 * out, content is sealed by the platform layer, given a short header and handed to the atomic
 * writer; on the way in, that header alone decides whether bytes are opened or passed through as
 * plain. Platform failures are translated into this module's own failure kinds, and the user's
 * line derived from them is empty when the content will not open later either. Nothing here keeps
 * state between calls, so each result depends on its arguments, the file system and the key the
 * platform can reach.
 */
#include "crypto/stores/protected_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "crypto/stores/store_file.hpp"
#include "platform/data_dir.hpp"
#include "platform/protect.hpp"

namespace quorvane::crypto {

namespace {

constexpr std::uint8_t header[] = {'V', 'K', 'D', 'P', '1'};
// The array has no terminating zero, so this is 5 and sealed bytes begin at offset 5 of a blob.
constexpr std::size_t header_size = sizeof header;

std::string system_error_text(int err) { return std::error_code(err, std::generic_category()).message(); }

// Loops because write may take only part of the data: with 10 bytes to go and 4 taken, the next
// call starts at offset 4 with 6 left. On failure `err` holds the reason, saved before later calls
// can change errno.
bool write_all(int fd, const std::uint8_t* data, std::size_t n, int& err) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t w = ::write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) {
            err = errno;
            return false;
        }
        // A zero return sets no errno and makes no progress, so it is turned into EIO instead of
        // looping forever.
        if (w == 0) {
            err = EIO;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

// Separates keys that may come back from those that will not. A missing key and a refused blob
// both end as `Refused`, the one value that has no line for the user. There is no default case, so
// a compiler with switch warnings on can point out a new enumerator.
OpenFailure open_failure(platform::ProtectFailure failure) {
    switch (failure) {
        case platform::ProtectFailure::Locked: return OpenFailure::KeyringLocked;
        case platform::ProtectFailure::Unavailable: return OpenFailure::KeyringUnavailable;
        case platform::ProtectFailure::KeyFileNotYours: return OpenFailure::KeyFileNotYours;
        case platform::ProtectFailure::KeyFileNotPrivate: return OpenFailure::KeyFileNotPrivate;
        case platform::ProtectFailure::KeyFileNotAKey: return OpenFailure::KeyFileNotAKey;
        case platform::ProtectFailure::NoKey:
        case platform::ProtectFailure::Refused: break;
    }
    return OpenFailure::Refused;
}

}  // namespace

// An empty result carries meaning: protect_blob then falls back to its generic error, and
// read_store_file takes the file as one that will never open. A new failure kind needs a line here
// if its files are to be kept in place.
std::string keyring_notice(OpenFailure failure) {
    const auto key_file = [](std::string_view what) {
        const auto file = platform::default_key_file();
        return "The key file " + (file ? file->string() : std::string("protect.key")) + " is " + std::string(what) +
               ": nothing is opened or replaced until it is.";
    };
    switch (failure) {
        case OpenFailure::KeyringLocked: return std::string(keyring_locked);
        case OpenFailure::KeyringUnavailable: return std::string(keyring_unavailable);
        case OpenFailure::KeyFileNotYours: return key_file("not yours");
        case OpenFailure::KeyFileNotPrivate: return key_file("not private");
        case OpenFailure::KeyFileNotAKey: return key_file("not a key");
        case OpenFailure::Refused: break;
    }
    return {};
}

void create_private_dirs(const std::filesystem::path& dir) { platform::create_private_folders(dir); }

// Keeps an id to a single path component, so one such as "../x" cannot lead out of its folder. The
// NUL check matters because system calls would end the name there, making two different ids reach
// one file.
bool id_fits_path(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    return id.find_first_of("/\\:") == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

std::expected<Bytes, std::string> protect_blob(std::span<const std::uint8_t> content) {
    auto sealed = platform::protect(content);
    if (!sealed) {
        std::string notice = keyring_notice(open_failure(sealed.error()));
        return std::unexpected(notice.empty() ? std::string("DPAPI CryptProtectData failed") : std::move(notice));
    }
    Bytes out;
    out.reserve(header_size + sealed->size());
    out.insert(out.end(), std::begin(header), std::end(header));
    out.insert(out.end(), sealed->begin(), sealed->end());
    return out;
}

std::expected<void, std::string> write_protected_file(const std::filesystem::path& path,
                                                      std::span<const std::uint8_t> content) {
    auto blob = protect_blob(content);
    // Returning here comes before any file is touched, so a key that cannot be had leaves the old
    // content in place.
    if (!blob) return std::unexpected(blob.error());
    return write_file_atomic(path, *blob);
}

// The size is checked first, since std::equal reads five bytes from `stored` without knowing where
// it ends.
bool is_protected_blob(std::span<const std::uint8_t> stored) {
    return stored.size() >= header_size && std::equal(std::begin(header), std::end(header), stored.begin());
}

std::optional<Bytes> open_stored_content(Bytes stored) {
    // Content without the header is returned unchanged, which lets files written in clear still be
    // read.
    if (!is_protected_blob(stored)) return stored;
    auto opened = open_protected_content(stored);
    if (!opened) return std::nullopt;
    return std::move(*opened);
}

std::expected<Bytes, OpenFailure> open_protected_content(std::span<const std::uint8_t> stored) {
    // Unlike open_stored_content, plain bytes are an error here, so a caller that demands sealed
    // content cannot be handed clear text.
    if (!is_protected_blob(stored)) return std::unexpected(OpenFailure::Refused);
    auto opened = platform::unprotect(stored.subspan(header_size));
    if (opened) return std::move(*opened);
    return std::unexpected(open_failure(opened.error()));
}

std::optional<Bytes> read_protected_file(const std::filesystem::path& path) {
    auto content = read_file(path);
    if (!content) return std::nullopt;
    return open_stored_content(std::move(*content));
}

// The order carries the guarantee: write everything to the temporary file, flush it, close it, and
// only then rename. The temporary file sits in the same folder, as rename cannot cross file
// systems. Once a step fails, the `ok` chain skips the rest and `err` keeps the first reason; the
// file at `path` changes only through the rename.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path,
                                                   std::span<const std::uint8_t> content) {
    create_private_dirs(path.parent_path());
    const std::string tmp = path.string() + ".tmp";
    // O_TRUNC clears what an interrupted earlier write left behind, and O_NOFOLLOW makes the open
    // fail if the temporary name is a symbolic link.
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(system_error_text(errno));
    int err = 0;
    // The mode given to open applies only to a file it creates, so a leftover temporary file with
    // wider permissions is narrowed before content goes in.
    bool ok = ::fchmod(fd, 0600) == 0 || (err = errno, false);
    ok = ok && write_all(fd, content.data(), content.size(), err);
    // Without the flush, a crash after the rename could leave the new name pointing at data that
    // never reached the disk.
    ok = ok && (::fsync(fd) == 0 || (err = errno, false));
    // Runs whether or not earlier steps succeeded, so the descriptor is released; a close error
    // counts only when nothing failed before it.
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return std::unexpected(system_error_text(err));
    }
    return {};
}

std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view content) {
    return write_file_atomic(path, std::span(reinterpret_cast<const std::uint8_t*>(content.data()), content.size()));
}

std::optional<Bytes> read_file(const std::filesystem::path& path) {
    // O_NONBLOCK keeps the open from hanging on a named pipe without a writer; the regular-file
    // check below then turns it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    std::optional<Bytes> out;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Restored from a backup or made by an older client with a loose umask: the user's own
        // file is for the user alone.
        if (st.st_uid == ::getuid() && (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) ::fchmod(fd, S_IRUSR | S_IWUSR);
        out.emplace();
        // The size is only a hint for the allocation: reading goes on until end of file, so a file
        // that grows meanwhile is still read to its end. An empty file gives an empty vector, not
        // nullopt.
        out->reserve(static_cast<std::size_t>(st.st_size));
        std::uint8_t chunk[65536];
        for (;;) {
            const ssize_t r = ::read(fd, chunk, sizeof chunk);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                // Bytes read so far are dropped, so a caller never takes a partial file for a
                // whole one.
                out.reset();
                break;
            }
            if (r == 0) break;
            out->insert(out->end(), chunk, chunk + r);
        }
    }
    ::close(fd);
    return out;
}

}  // namespace quorvane::crypto
