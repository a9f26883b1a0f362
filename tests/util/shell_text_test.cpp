/*
 * Checks the small text conversions at the program's edges: URLs, slugs, pasted invites and join
 * links, day counts, file names, hex and environment variables. Most tests run a table of inputs
 * through one function and print the input that fails. The environment tests give each call a
 * block with its own EnvGuard objects, which must outlive the call and are undone before the next
 * block sets its values.
 */
#include "util/shell_text.hpp"

#include "util/env_guard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace util = quorvane::util;

TEST(ShellText, PercentEncodeKeepsOnlyUnreservedAscii) {
    EXPECT_EQ(util::percent_encode("a b~c"), "a%20b~c");
    EXPECT_EQ(util::percent_encode(""), "");
    EXPECT_EQ(util::percent_encode("é"), "%C3%A9");
    EXPECT_EQ(util::percent_encode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(util::percent_encode("a&b=c/d?%"), "a%26b%3Dc%2Fd%3F%25");
    // The length is given because a string built from the bare literal would end at the NUL.
    EXPECT_EQ(util::percent_encode(std::string("\0\xFF", 2)), "%00%FF");
}

// Lower-casing comes first; then white space becomes dashes, ASCII letters, underscores and dashes
// stay, and characters such as the exclamation mark are dropped.
TEST(ShellText, Slugify) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"My Cool Server!", "my-cool-server"},
        {"  ", "--"},                  // runs are kept, nothing trimmed
        {"Ünïcode", "ncode"},          // non-ASCII after lower-casing is dropped
        {"a\u00A0b\u3000c\td", "a-b-c-d"},  // every White_Space character is a dash
        {"\u212Aelvin", "kelvin"},     // KELVIN SIGN lower-cases to ASCII k
        {"\u0130x", "ix"},             // İ gives i + combining dot; the dot is dropped
        {"snake_case-ok", "snake_case-ok"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(util::slugify(c.in), c.out) << c.in;
}

// The code is what follows the last "invite/", or the whole text when there is none, less white
// space and slashes at the ends. A join link also loses its query and has its escapes decoded.
TEST(ShellText, InviteCodeFromText) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"https://example.com/invite/abc123/", "abc123"},
        {"  AbC123 \n", "AbC123"},
        {"invite/", ""},
        {"x/invite/a/invite/b", "b"},
        {"//code//", "code"},
        {"\u00A0invite/xyz\u2003", "xyz"},
        {"", ""},
        // The link the client copies: its code, letter case kept.
        {"ozmira://join/inv-AbC7", "inv-AbC7"},
        {"  ozmira://join/inv-7/?ref=x \n", "inv-7"},
        {"ozmira://join/my%20code", "my code"},
    };
    for (const auto& c : cases) EXPECT_EQ(util::invite_code_from_text(c.in), c.out) << c.in;
}

// Reads the digits that open the trimmed text and ignores what follows; 0 also stands for no
// usable number. 4294967296 is one past the 32-bit maximum and would wrap to 0 anyway, so it is
// the run of nines, an odd number that cannot wrap to 0, that shows too large a count is refused.
TEST(ShellText, ParseDayCount) {
    struct Case {
        const char* in;
        std::uint32_t out;
    } cases[] = {
        {"7", 7},           {"30 days", 30}, {"12d", 12},       {"-3", 0},
        {"+5", 0},          {"0", 0},        {"days", 0},       {"", 0},
        {" \u00A0 42 ", 42}, {"4294967295", 4294967295u},       {"4294967296", 0},
        {"99999999999999999999999", 0},       {"007", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(util::parse_day_count(c.in), c.out) << c.in;
}

// Parameters and letter case are not normalised, so "image/jpeg; q=1" falls to .txt like an
// unknown type.
TEST(ShellText, FileExtensionForMimeMatchesWholeTextExactly) {
    struct Case {
        const char* mime;
        const char* out;
    } cases[] = {
        {"application/pdf", "f.pdf"}, {"image/jpeg", "f.jpg"},       {"image/webp", "f.webp"},
        {"audio/mpeg", "f.mp3"},      {"video/webm", "f.webm"},      {"image/png", "f.png"},
        {"image/gif", "f.gif"},       {"video/mp4", "f.mp4"},        {"image/jpeg; q=1", "f.txt"},
        {"IMAGE/PNG", "f.txt"},       {"text/plain", "f.txt"},       {"", "f.txt"},
    };
    for (const auto& c : cases) EXPECT_EQ(util::file_extension_for_mime(c.mime, "f"), c.out) << c.mime;
    EXPECT_EQ(util::file_extension_for_mime("image/png", ""), ".png");
}

// A variable that is unset or not valid UTF-8 is passed over, and with both unusable the answer is
// "device". An empty COMPUTERNAME still wins over HOSTNAME.
TEST(ShellText, DeviceNamePrefersComputerNameThenHostName) {
    {
        EnvGuard computer("COMPUTERNAME", "desk-1");
        EnvGuard host("HOSTNAME", "host-1");
        EXPECT_EQ(util::device_name(), "desk-1");
    }
    {
        EnvGuard computer("COMPUTERNAME", nullptr);
        EnvGuard host("HOSTNAME", "host-1");
        EXPECT_EQ(util::device_name(), "host-1");
    }
    {
        EnvGuard computer("COMPUTERNAME", "bad\xFF");
        EnvGuard host("HOSTNAME", "host-1");
        EXPECT_EQ(util::device_name(), "host-1");
    }
    {
        EnvGuard computer("COMPUTERNAME", "");
        EnvGuard host("HOSTNAME", "host-1");
        EXPECT_EQ(util::device_name(), "");  // set but empty is kept
    }
    {
        EnvGuard computer("COMPUTERNAME", nullptr);
        EnvGuard host("HOSTNAME", "\xC3");
        EXPECT_EQ(util::device_name(), "device");
    }
}

// Escapes are decoded before the ends are trimmed: "%2Fab%2F%20" becomes "/ab/ " and then "ab".
// White space controls such as \v are trimmed at the ends, while a line break inside, as in
// "ab%0Acd", refuses the link. A code with nothing left after trimming gives nullopt too.
TEST(ShellText, ParseJoinLink) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"ozmira://join/AbC%2D12/?ref=x", "AbC-12"},  // the case stays: codes differ by it
        {"ozmira://join/code#frag", "code"},
        {"ozmira://join///code///", "code"},
        {"ozmira://join/", std::nullopt},
        {"ozmira://join/?x", std::nullopt},
        {"ozmira://join//#x", std::nullopt},
        {"ozmira://JOIN/abc", std::nullopt},
        {"OZMIRA://join/abc", std::nullopt},
        {"https://join/abc", std::nullopt},
        {"ozmira://join/a%zzb", "a%zzb"},       // a bad escape stays
        {"ozmira://join/ab%4", "ab%4"},         // a cut-off escape stays
        {"ozmira://join/%C3%9CBER", "ÜBER"},   // decoded bytes are UTF-8
        {"ozmira://join/a%FFb", "a\uFFFDb"},    // invalid UTF-8 becomes U+FFFD
        {"ozmira://join/%20%20", std::nullopt}, // only whitespace after decoding
        {"ozmira://join/%20Ab%20", "Ab"},
        // Slashes and white space go from both ends whatever their order.
        {"ozmira://join/\v/joi\v\v", "joi"},
        {"ozmira://join/ / ab / ", "ab"},
        {"ozmira://join/%2Fab%2F%20", "ab"},
        {"ozmira://join/\t/\t", std::nullopt},
        // Controls and bidirectional overrides, raw or escaped, are refused rather than shown.
        {"ozmira://join/ab%0Acd", std::nullopt},
        {"ozmira://join/ab\x1b[31mcd", std::nullopt},
        {"ozmira://join/ab%7Fcd", std::nullopt},
        {"ozmira://join/ab%C2%85cd", std::nullopt},           // U+0085, a C1 control
        {"ozmira://join/abc%E2%80%AEgpj.exe", std::nullopt},  // U+202E right-to-left override
        {"ozmira://join/abc\u2067x", std::nullopt},            // U+2067 right-to-left isolate
        {"ozmira://join/abc\u200Fx", std::nullopt},            // U+200F right-to-left mark
        {"ozmira://join/abc\u061Cx", std::nullopt},            // U+061C Arabic letter mark
        {"ozmira://join/caf%C3%A9\u200Dx", "caf\u00e9\u200dx"},  // a joiner is no control
    };
    for (const auto& c : cases) EXPECT_EQ(util::parse_join_link(c.in), c.out) << c.in;
}

TEST(ShellText, HiddenControlsAreEscapedForLogLines) {
    EXPECT_EQ(util::escape_hidden_controls("ozmira://join/a\x1b[2Jb\u202Ec\u00e9"),
              "ozmira://join/a\\u{1B}[2Jb\\u{202E}c\u00e9");
    EXPECT_EQ(util::escape_hidden_controls("plain"), "plain");
}

// Unlike device_name, this treats an empty value as missing, the same as one that is unset or
// invalid UTF-8.
TEST(ShellText, EnvOrDefault) {
    const char* name = "QUORVANE_TEST_ENV_OR_DEFAULT";
    {
        EnvGuard var(name, "value");
        EXPECT_EQ(util::env_or_default(name, "dflt"), "value");
    }
    {
        EnvGuard var(name, "");
        EXPECT_EQ(util::env_or_default(name, "dflt"), "dflt");
    }
    {
        EnvGuard var(name, "\xFF");
        EXPECT_EQ(util::env_or_default(name, "dflt"), "dflt");
    }
    {
        EnvGuard var(name, nullptr);
        EXPECT_EQ(util::env_or_default(name, "dflt"), "dflt");
    }
}

// Takes whole pairs of hex digits in either case: "0a1B" gives 0x0A, 0x1B. Empty input succeeds
// with no bytes, which is distinct from nullopt, and a leading sign or blank that many number
// parsers accept is refused.
TEST(ShellText, HexDecode) {
    using Bytes = std::vector<std::uint8_t>;
    struct Case {
        const char* in;
        std::optional<Bytes> out;
    } cases[] = {
        {"0a1B", Bytes{0x0A, 0x1B}},
        {"", Bytes{}},
        {"ff00", Bytes{0xFF, 0x00}},
        {"abc", std::nullopt},
        {"0g", std::nullopt},
        {" 0a", std::nullopt},
        {"é0", std::nullopt},    // two bytes, even length, but not hex
        {"0é", std::nullopt},    // the pair would split a character
        {"+1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(util::hex_decode(c.in), c.out) << c.in;
}
