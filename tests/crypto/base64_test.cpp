#include <gtest/gtest.h>

#include "crypto/base64.hpp"

namespace quorvane::crypto {
namespace {

TEST(Base64, Rfc4648TestVectorsBothWays) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(base64_encode(as_bytes(plain)), encoded);
        auto decoded = base64_decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(as_text(*decoded), plain);
        EXPECT_EQ(base64_decoded_size(encoded), plain.size()) << encoded;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    Bytes all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    for (std::size_t len = 0; len <= all.size(); len += 37) {
        ByteView part(all.data(), len);
        auto back = base64_decode(base64_encode(part));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, Bytes(part.begin(), part.end()));
    }
    EXPECT_EQ(base64_encode(ByteView(&all[251], 5)), "+/z9/v8=");
}

TEST(Base64, RefusesEverythingButTheOneCanonicalText) {
    for (const char* bad : {
             "Zg",        // padding missing
             "Zg=",       // padding short
             "Zg===",     // padding too long
             "Zh==",      // stray bits under the padding
             "Zm9=",      // stray bits under one "="
             "Z===",      // one character cannot carry a byte
             "====",      //
             "Zm=v",      // padding inside
             "Zg==Zm9v",  // padding before the end
             "Zm9v\n",    // whitespace
             " Zm9v",     //
             "Zm9-",      // URL-safe alphabet
             "Zm9_",      //
             "Zm9\xc3",   // non-ASCII
         }) {
        EXPECT_FALSE(base64_decode(bad)) << bad;
        EXPECT_FALSE(base64_decoded_size(bad)) << bad;
    }
}

// A character outside the alphabet is refused wherever it stands in a long text, also where the
// decoder writes into a buffer it reuses.
TEST(Base64, ABadCharacterAnywhereIsRefused) {
    Bytes raw(60);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 37);
    const std::string good = base64_encode(raw);
    Bytes reused;
    ASSERT_TRUE(base64_decode_into(good, reused));
    EXPECT_EQ(reused, raw);
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (char c : {'*', '=', '\x80', '\xff', '\0'}) {
            std::string bad = good;
            bad[at] = c;
            EXPECT_FALSE(base64_decode(bad)) << at << " " << int(c);
            EXPECT_FALSE(base64_decoded_size(bad)) << at;
            EXPECT_FALSE(base64_decode_into(bad, reused)) << at;
        }
    }
    ASSERT_TRUE(base64_decode_into(good, reused));
    EXPECT_EQ(reused, raw);
}

TEST(Base64, ExactLengthDecoding) {
    EXPECT_TRUE(base64_decode_exact<3>("Zm9v"));
    EXPECT_FALSE(base64_decode_exact<2>("Zm9v"));
    EXPECT_FALSE(base64_decode_exact<4>("Zm9v"));
}

}  // namespace
}  // namespace quorvane::crypto
