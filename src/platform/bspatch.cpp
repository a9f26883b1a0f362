#include "platform/bspatch.hpp"

#include <bzlib.h>

#include <cstring>
#include <limits>
#include <optional>

namespace quorvane::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t header_size = 32;
constexpr char magic[] = "BSDIFF40";

// The format's integers: eight bytes little-endian, the top bit of the last byte the sign.
std::int64_t read_offset(const std::uint8_t* p) {
    std::uint64_t magnitude = p[7] & 0x7F;
    for (int i = 6; i >= 0; --i) magnitude = (magnitude << 8) | p[i];
    const auto value = static_cast<std::int64_t>(magnitude);
    return (p[7] & 0x80) ? -value : value;
}

// One bzip2 stream over a slice of the patch, read on demand: the whole patch is in memory, but
// its decompressed blocks need not be.
class BzReader {
public:
    explicit BzReader(std::span<const std::uint8_t> compressed) {
        ok_ = BZ2_bzDecompressInit(&stream_, 0, 0) == BZ_OK;
        stream_.next_in = const_cast<char*>(reinterpret_cast<const char*>(compressed.data()));
        stream_.avail_in = static_cast<unsigned>(compressed.size());
    }
    ~BzReader() {
        if (ok_) BZ2_bzDecompressEnd(&stream_);
    }
    BzReader(const BzReader&) = delete;
    BzReader& operator=(const BzReader&) = delete;

    //! Fills `out` completely, or fails: a stream that ends early or is damaged is refused.
    bool read(std::uint8_t* out, std::size_t n) {
        while (n > 0) {
            if (!ok_ || ended_) return false;
            const auto chunk = static_cast<unsigned>(std::min<std::size_t>(n, std::numeric_limits<unsigned>::max()));
            stream_.next_out = reinterpret_cast<char*>(out);
            stream_.avail_out = chunk;
            const int rc = BZ2_bzDecompress(&stream_);
            const std::size_t got = chunk - stream_.avail_out;
            if (rc == BZ_STREAM_END) ended_ = true;
            else if (rc != BZ_OK) return false;
            else if (got == 0 && stream_.avail_in == 0) return false;  // input used up mid-stream
            out += got;
            n -= got;
        }
        return true;
    }

    //! Whether the stream ended whole here (its checksum verified), with nothing left over.
    bool ended_cleanly() {
        if (!ok_) return false;
        if (!ended_) {
            std::uint8_t spare = 0;
            stream_.next_out = reinterpret_cast<char*>(&spare);
            stream_.avail_out = 1;
            ended_ = BZ2_bzDecompress(&stream_) == BZ_STREAM_END && stream_.avail_out == 1;
        }
        return ended_ && stream_.avail_in == 0;
    }

private:
    bz_stream stream_{};
    bool ok_ = false;
    bool ended_ = false;
};

std::unexpected<std::string> refuse(const char* why) { return std::unexpected(std::string("corrupt patch: ") + why); }

}  // namespace

std::expected<Bytes, std::string> apply_bspatch(std::span<const std::uint8_t> old_bytes,
                                                std::span<const std::uint8_t> patch, std::size_t max_output) {
    if (patch.size() < header_size || std::memcmp(patch.data(), magic, 8) != 0) return refuse("not a bsdiff patch");
    const std::int64_t ctrl_len = read_offset(patch.data() + 8);
    const std::int64_t diff_len = read_offset(patch.data() + 16);
    const std::int64_t new_size = read_offset(patch.data() + 24);
    const auto body = static_cast<std::uint64_t>(patch.size() - header_size);
    if (ctrl_len < 0 || diff_len < 0 || new_size < 0) return refuse("negative length in header");
    if (static_cast<std::uint64_t>(ctrl_len) > body || static_cast<std::uint64_t>(diff_len) > body - ctrl_len)
        return refuse("header lengths run past the end");
    if (static_cast<std::uint64_t>(new_size) > max_output)
        return std::unexpected("patch output of " + std::to_string(new_size) + " bytes exceeds the cap");

    const auto* start = patch.data() + header_size;
    BzReader ctrl({start, static_cast<std::size_t>(ctrl_len)});
    BzReader diff({start + ctrl_len, static_cast<std::size_t>(diff_len)});
    BzReader extra({start + ctrl_len + diff_len, patch.size() - header_size - ctrl_len - diff_len});

    Bytes out(static_cast<std::size_t>(new_size));
    const auto old_size = static_cast<std::int64_t>(old_bytes.size());
    std::int64_t new_pos = 0;
    std::int64_t old_pos = 0;
    while (new_pos < new_size) {
        std::uint8_t triple[24];
        if (!ctrl.read(triple, sizeof triple)) return refuse("control block ends early");
        const std::int64_t add = read_offset(triple);
        const std::int64_t copy = read_offset(triple + 8);
        const std::int64_t seek = read_offset(triple + 16);
        if (add < 0 || copy < 0) return refuse("negative length in a control triple");
        if (add > new_size - new_pos) return refuse("difference runs past the new file");

        auto* dst = out.data() + new_pos;
        if (!diff.read(dst, static_cast<std::size_t>(add))) return refuse("difference block ends early");
        // Bytes the old file does not have add nothing, as in the reference tool; the range is
        // clamped here so no index leaves the old file.
        for (std::int64_t i = 0; i < add; ++i) {
            const std::int64_t at = old_pos + i;
            if (at >= 0 && at < old_size) dst[i] = static_cast<std::uint8_t>(dst[i] + old_bytes[at]);
        }
        new_pos += add;
        old_pos += add;

        if (copy > new_size - new_pos) return refuse("extra bytes run past the new file");
        if (!extra.read(out.data() + new_pos, static_cast<std::size_t>(copy))) return refuse("extra block ends early");
        new_pos += copy;

        // The old position only ever points within reach of the old file and the output, so a
        // hostile seek cannot overflow it on a later triple.
        const std::int64_t reach = std::max(old_size, new_size);
        if (seek > 2 * reach || seek < -2 * reach) return refuse("seek leaves the old file");
        old_pos += seek;
        if (old_pos > 2 * reach || old_pos < -2 * reach) return refuse("seek leaves the old file");
    }
    // A patch cut short may still hold every byte of output; only whole streams count.
    if (!ctrl.ended_cleanly() || !diff.ended_cleanly() || !extra.ended_cleanly()) return refuse("truncated block");
    return out;
}

}  // namespace quorvane::platform
