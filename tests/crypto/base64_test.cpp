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

// Every byte value at every position of texts long enough for the wide decoder (and of their
// tails): a character of the alphabet gives what a plain bit-by-bit decoder gives, any other is
// refused, also where the decoder writes into a buffer it reuses.
TEST(Base64, EveryCharacterAtEveryPosition) {
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto bit_by_bit = [&](std::string_view text) {
        Bytes out;
        std::uint32_t bits = 0;
        int count = 0;
        for (char c : text) {
            bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
            if ((count += 6) >= 8) out.push_back(static_cast<std::uint8_t>(bits >> (count -= 8)));
        }
        return out;
    };
    Bytes reused;
    for (std::size_t size : {33u, 36u, 60u, 100u}) {
        Bytes raw(size);
        for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 37 + size);
        const std::string good = base64_encode(raw);
        ASSERT_TRUE(base64_decode_into(good, reused));
        EXPECT_EQ(reused, raw);
        const std::size_t digits = good.size() - 4;  // the last group may be padded: left as it is
        for (std::size_t at = 0; at < digits; ++at) {
            for (int c = 0; c < 256; ++c) {
                std::string text = good;
                text[at] = static_cast<char>(c);
                const bool digit = c != 0 && alphabet.find(static_cast<char>(c)) != std::string_view::npos;
                const auto decoded = base64_decode(text);
                ASSERT_EQ(decoded.has_value(), digit) << size << " " << at << " " << c;
                ASSERT_EQ(base64_decode_into(text, reused), digit) << size << " " << at << " " << c;
                // Onto bytes already there: they stay, and a text that fails adds nothing.
                Bytes onto = {7, 8, 9};
                ASSERT_EQ(base64_decode_onto(text, onto), digit) << size << " " << at << " " << c;
                Bytes expected;
                if (digit) {
                    expected = bit_by_bit(text.substr(0, digits));
                    const Bytes tail = *base64_decode(good.substr(digits));
                    expected.insert(expected.end(), tail.begin(), tail.end());
                    ASSERT_EQ(*decoded, expected) << size << " " << at;
                    ASSERT_EQ(reused, expected) << size << " " << at;
                }
                expected.insert(expected.begin(), {7, 8, 9});
                ASSERT_EQ(onto, expected) << size << " " << at << " " << c;
            }
        }
    }
}

TEST(Base64, ExactLengthDecoding) {
    EXPECT_TRUE(base64_decode_exact<3>("Zm9v"));
    EXPECT_FALSE(base64_decode_exact<2>("Zm9v"));
    EXPECT_FALSE(base64_decode_exact<4>("Zm9v"));
}

}  // namespace
}  // namespace quorvane::crypto
