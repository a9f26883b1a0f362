/*
 * Checks apply_bspatch, which rebuilds a new file from an old one and a BSDIFF40 patch, or returns
 * an error. Valid patches come from the bsdiff program, run on files in a temporary directory.
 * Malformed and boundary cases are assembled in memory by handmade_patch, which writes the header
 * and control triples exactly as told, even when they contradict each other.
 */
#include "platform/bspatch.hpp"

#include <bzlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "util/private_home.hpp"

namespace platform = quorvane::platform;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The generator's sequence is fixed by the standard, so a seed gives the same bytes on each run
// and a failure can be repeated.
Bytes random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

void write_file(const std::filesystem::path& p, const Bytes& bytes) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before another program opens it.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

Bytes read_file(const std::filesystem::path& p) {
    // A file that cannot be opened reads as empty.
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A patch made by Debian's bsdiff, the tool releases are built with.
Bytes make_patch(const TempDir& dir, const Bytes& old_bytes, const Bytes& new_bytes) {
    // The three names are the same on each call, so a later call overwrites the files of an
    // earlier one; the patch itself is returned in memory.
    const auto old_path = dir.path() / "old";
    const auto new_path = dir.path() / "new";
    const auto patch_path = dir.path() / "patch";
    write_file(old_path, old_bytes);
    write_file(new_path, new_bytes);
    auto pid = platform::spawn_program({"bsdiff", old_path.string(), new_path.string(), patch_path.string()});
    EXPECT_TRUE(pid.has_value());
    // The patch file is complete only once bsdiff has exited, so the wait has to come before the
    // read.
    EXPECT_EQ(platform::wait_program(*pid), 0);
    return read_file(patch_path);
}

Bytes bzip(const Bytes& plain) {
    // libbz2 asks for room of the input plus one percent plus 600 bytes, so that even data that
    // does not compress fits: 100 bytes get 701.
    std::vector<char> out(plain.size() + plain.size() / 100 + 600);
    // Goes in as the room available and comes back as the compressed length, which the return
    // below cuts to.
    unsigned len = static_cast<unsigned>(out.size());
    char none = 0;  // libbz2 takes no null source, even for nothing
    auto* src = plain.empty() ? &none : const_cast<char*>(reinterpret_cast<const char*>(plain.data()));
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &len, src, static_cast<unsigned>(plain.size()), 9, 0, 0), BZ_OK);
    return Bytes(out.begin(), out.begin() + len);
}

// Writes the format's eight-byte number: the magnitude with its lowest byte first, and the sign in
// the top bit of the last byte. It is not two's complement: -5 becomes 05, six zero bytes, then
// 80.
void put_offset(std::uint8_t* p, std::int64_t v) {
    std::uint64_t m = static_cast<std::uint64_t>(v < 0 ? -v : v);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(m >> (8 * i));
    if (v < 0) p[7] |= 0x80;
}

// One control step: add bytes from the difference block to the old file's, copy bytes from the
// extra block, then move the old position by seek, which may be negative.
struct Triple {
    std::int64_t add, copy, seek;
};

// A patch written by hand, to say what no honest tool would.
Bytes handmade_patch(std::int64_t new_size, const std::vector<Triple>& triples, const Bytes& diff, const Bytes& extra) {
    Bytes ctrl(triples.size() * 24);
    for (std::size_t i = 0; i < triples.size(); ++i) {
        put_offset(&ctrl[i * 24], triples[i].add);
        put_offset(&ctrl[i * 24 + 8], triples[i].copy);
        put_offset(&ctrl[i * 24 + 16], triples[i].seek);
    }
    const Bytes c = bzip(ctrl), d = bzip(diff), e = bzip(extra);
    // The header holds the magic at 0, the compressed lengths of the control and difference blocks
    // at 8 and 16, and the new size at 24. The extra block has no length; it is whatever follows
    // the other two.
    Bytes patch(32);
    std::copy_n("BSDIFF40", 8, patch.begin());
    put_offset(&patch[8], static_cast<std::int64_t>(c.size()));
    put_offset(&patch[16], static_cast<std::int64_t>(d.size()));
    put_offset(&patch[24], new_size);
    for (const Bytes* part : {&c, &d, &e}) patch.insert(patch.end(), part->begin(), part->end());
    return patch;
}

}  // namespace

TEST(Bspatch, RebuildsWhatBsdiffDescribes) {
    TempDir dir;
    const Bytes base = random_bytes(200'000, 1);
    Bytes edited = base;
    // XOR with a non-zero value changes each byte it touches, here 49 of them.
    for (std::size_t i = 1000; i < edited.size(); i += 4099) edited[i] ^= 0x5A;
    Bytes grown = base;
    const Bytes tail = random_bytes(30'000, 2);
    grown.insert(grown.begin() + 5000, tail.begin(), tail.end());
    const Bytes shrunk(base.begin() + 10'000, base.end() - 20'000);

    struct Case {
        const char* name;
        Bytes old_bytes, new_bytes;
    };
    const Case cases[] = {
        {"scattered edits", base, edited},
        {"inserted block", base, grown},
        {"cut at both ends", base, shrunk},
        {"unrelated", base, random_bytes(50'000, 3)},
        {"from one byte", Bytes{42}, random_bytes(4096, 4)},
        {"to one byte", base, Bytes{7}},
    };
    for (const auto& c : cases) {
        const Bytes patch = make_patch(dir, c.old_bytes, c.new_bytes);
        auto out = platform::apply_bspatch(c.old_bytes, patch);
        // The message is evaluated only on failure, so error() is not called on a result that
        // holds a value.
        ASSERT_TRUE(out.has_value()) << c.name << ": " << out.error();
        EXPECT_EQ(*out, c.new_bytes) << c.name;
    }
}

TEST(Bspatch, EveryTruncationIsRefused) {
    TempDir dir;
    const Bytes old_bytes = random_bytes(20'000, 5);
    Bytes new_bytes = old_bytes;
    for (std::size_t i = 0; i < new_bytes.size(); i += 777) new_bytes[i] += 1;
    const Bytes patch = make_patch(dir, old_bytes, new_bytes);
    // Lengths 0 to 16 are each tried, then the steps grow with the length: 16 to 18, 32 to 35, 160
    // to 171. The full length is left out, since that patch is valid.
    for (std::size_t len = 0; len < patch.size(); len += 1 + len / 16) {
        const Bytes cut(patch.begin(), patch.begin() + static_cast<std::ptrdiff_t>(len));
        EXPECT_FALSE(platform::apply_bspatch(old_bytes, cut).has_value()) << "length " << len;
    }
}

TEST(Bspatch, HostileHeadersAndTriplesAreRefused) {
    const Bytes old_bytes = random_bytes(1000, 6);
    // With the triple {100, 0, 0} this makes a valid patch for 100 bytes, so a case that alters
    // one thing in it is refused for that thing.
    const Bytes diff(100, 0);
    struct Case {
        const char* name;
        Bytes patch;
    };
    Bytes bad_magic = handmade_patch(100, {{100, 0, 0}}, diff, {});
    bad_magic[7] = '9';
    Bytes negative_ctrl = handmade_patch(100, {{100, 0, 0}}, diff, {});
    put_offset(&negative_ctrl[8], -5);
    Bytes ctrl_past_end = handmade_patch(100, {{100, 0, 0}}, diff, {});
    put_offset(&ctrl_past_end[8], 1 << 30);
    // Where a length runs past the new file, the blocks do hold that many bytes, so missing data
    // cannot be the reason for the refusal. In the last case 10 + 90 fills the file exactly, while
    // the two seeks and the bytes read would carry the old position beyond INT64_MAX.
    const Case cases[] = {
        {"bad magic", bad_magic},
        {"negative control length", negative_ctrl},
        {"control block past the end", ctrl_past_end},
        {"negative new size", handmade_patch(-1, {}, {}, {})},
        {"difference past the new file", handmade_patch(100, {{101, 0, 0}}, Bytes(101, 0), {})},
        {"extra past the new file", handmade_patch(100, {{50, 51, 0}}, Bytes(50, 0), Bytes(51, 0))},
        {"negative difference", handmade_patch(100, {{-1, 0, 0}, {100, 0, 0}}, diff, {})},
        {"negative extra", handmade_patch(100, {{0, -1, 0}, {100, 0, 0}}, diff, {})},
        {"control block ends early", handmade_patch(100, {{50, 0, 0}}, diff, {})},
        {"difference block ends early", handmade_patch(100, {{100, 0, 0}}, Bytes(60, 0), {})},
        {"seek far outside", handmade_patch(100, {{10, 0, INT64_MAX / 2}, {90, 0, INT64_MAX / 2}}, diff, {})},
    };
    for (const auto& c : cases) {
        auto out = platform::apply_bspatch(old_bytes, c.patch);
        EXPECT_FALSE(out.has_value()) << c.name;
    }
}

TEST(Bspatch, AddsOnlyWhereTheOldFileHasBytes) {
    // A seek before the old file's start: the bytes outside it take the difference alone.
    const Bytes old_bytes{10, 20, 30};
    const Bytes diff{1, 1, 1, 1, 1};
    // Positions 3 and 4 lie past the old file's end, so the last two bytes are the bare
    // difference, 1.
    auto out = platform::apply_bspatch(old_bytes, handmade_patch(5, {{5, 0, 0}}, diff, {}));
    ASSERT_TRUE(out.has_value()) << out.error();
    EXPECT_EQ(*out, (Bytes{11, 21, 31, 1, 1}));
    // The first byte is 10 + 1, which leaves the old position at 1; the seek of -3 moves it to -2.
    // Positions -2 and -1 give the bare 1, and position 0 gives 11 again.
    auto shifted = platform::apply_bspatch(old_bytes, handmade_patch(4, {{1, 0, -3}, {3, 0, 0}}, {1, 1, 1, 1}, {}));
    ASSERT_TRUE(shifted.has_value()) << shifted.error();
    EXPECT_EQ(*shifted, (Bytes{11, 1, 1, 11}));
}

TEST(Bspatch, OutputIsCapped) {
    // Parentheses make 64 bytes of value 7; braces would make two bytes.
    const Bytes old_bytes(64, 7);
    // Under a small cap a patch for one byte more is refused before anything is allocated.
    EXPECT_FALSE(platform::apply_bspatch(old_bytes, handmade_patch(65, {{65, 0, 0}}, Bytes(65, 0), {}), 64));
    EXPECT_TRUE(platform::apply_bspatch(old_bytes, handmade_patch(64, {{64, 0, 0}}, Bytes(64, 0), {}), 64));
    // The shipped cap: 256 MiB and not one byte more.
    const std::int64_t shipped = std::int64_t{256} * 1024 * 1024;
    auto over = platform::apply_bspatch(old_bytes, handmade_patch(shipped + 1, {}, {}, {}));
    ASSERT_FALSE(over.has_value());
    // This patch has no triples and would fail without a cap too, so the message is checked to
    // show which rule refused it.
    EXPECT_NE(over.error().find("exceeds the cap"), std::string::npos) << over.error();
    auto huge = platform::apply_bspatch(old_bytes, handmade_patch(INT64_MAX, {}, {}, {}));
    EXPECT_FALSE(huge.has_value());
}
