/*
 * Checks the SDP text helpers on literal descriptions: finding a codec's payload type, reading the
 * mids and the ICE user fragment, and giving bundled lines one set of credentials. No connection
 * or io_context is needed, as each case passes in a string and compares what comes back. The tests
 * share two_lines, whose m-lines differ in fragment, password and candidate port, so a plain
 * search of a result shows which line a piece came from.
 */
#include <gtest/gtest.h>

#include "media/webrtc/sdp_text.hpp"

namespace quorvane::webrtc {
namespace {

// Two bundled m-lines with credentials and candidates of their own, as some stacks offer them.
constexpr std::string_view two_lines =
    "v=0\r\n"
    "o=- 1 1 IN IP4 0.0.0.0\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "a=group:BUNDLE 0 1\r\n"
    "m=audio 9 UDP/TLS/RTP/SAVPF 96 111\r\n"
    "a=mid:0\r\n"
    "a=ice-ufrag:first\r\n"
    "a=ice-pwd:firstpassword\r\n"
    "a=rtpmap:96 opus/48000/2\r\n"
    "a=rtpmap:111 X-Vendrel-ADPCM/24000\r\n"
    "a=candidate:1 1 udp 1 192.0.2.2 5000 typ host\r\n"
    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n"
    "a=mid:1\r\n"
    "a=ice-ufrag:second\r\n"
    "a=ice-pwd:secondpassword\r\n"
    "a=candidate:2 1 udp 1 192.0.2.2 5002 typ host\r\n"
    "a=end-of-candidates\r\n";

TEST(SdpText, PayloadTypeOfOurCodecComesFromTheAcceptedAudioLine) {
    struct Case {
        std::string_view name;
        std::string sdp;
        std::optional<std::uint8_t> pt;
    };
    // In two_lines opus at 96 comes before the wanted codec at 111, so taking the first rtpmap
    // would give 96. Port 0 on an m-line means it is refused, even with a matching rtpmap below
    // it. The remapped case also ends its lines with a bare \n, so both line endings must parse.
    const Case cases[] = {
        {"any case, second of two", std::string(two_lines), 111},
        {"refused audio line", "m=audio 0 RTP/AVP 111\r\na=rtpmap:111 x-vendrel-adpcm/24000\r\n", std::nullopt},
        {"another codec only", "m=audio 9 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n", std::nullopt},
        {"remapped number", "m=audio 9 RTP/AVP 98\na=rtpmap:98 x-vendrel-adpcm/24000\n", 98},
        {"video line is not audio", "m=video 9 RTP/AVP 111\r\na=rtpmap:111 x-vendrel-adpcm/24000\r\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(audio_payload_type(c.sdp, "X-VENDREL-ADPCM"), c.pt) << c.name;
}

TEST(SdpText, MidsAndUserFragment) {
    EXPECT_EQ(media_ids(two_lines), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(ice_ufrag(two_lines), "first");
    // A missing fragment gives an empty string.
    EXPECT_EQ(ice_ufrag("v=0\r\n"), "");
}

TEST(SdpText, BundledLinesTakeTheFirstLinesCredentialsAndDropTheirCandidates) {
    const std::string mended = unify_bundle_credentials(two_lines);
    // One search covers both credentials, since "secondpassword" contains "second" too.
    EXPECT_EQ(mended.find("second"), std::string::npos) << mended;
    EXPECT_EQ(mended.find("5002"), std::string::npos) << mended;
    EXPECT_EQ(mended.find("a=end-of-candidates"), std::string::npos) << mended;
    // The first line keeps its own candidate; both lines now carry the first credentials.
    EXPECT_NE(mended.find("5000"), std::string::npos);
    std::size_t count = 0;
    for (auto at = mended.find("a=ice-ufrag:first"); at != std::string::npos; at = mended.find("a=ice-ufrag:first", at + 1))
        ++count;
    EXPECT_EQ(count, 2u);
    // A description without a bundle of several lines is left as it is.
    const std::string single = "v=0\r\na=group:BUNDLE 0\r\nm=audio 9 RTP/AVP 111\r\na=mid:0\r\na=ice-ufrag:x\r\n";
    // One mid in the group leaves nothing to unify, so the text must come back byte for byte.
    EXPECT_EQ(unify_bundle_credentials(single), single);
}

}  // namespace
}  // namespace quorvane::webrtc
