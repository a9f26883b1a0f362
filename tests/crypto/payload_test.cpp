#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "crypto/attachment.hpp"
#include "crypto/base64.hpp"
#include "crypto/payload.hpp"
#include "crypto/payload_view.hpp"

namespace quorvane::crypto {
namespace {

TEST(Payload, EncodesMembersInOrderAndLeavesAbsentOnesOut) {
    EXPECT_EQ(encode_payload({.text = "hi"}), R"({"text":"hi"})");
    EXPECT_EQ(encode_payload({.text = "a\"b\\c\n\x01 ü", .att_key = "K", .att_nonce = "N", .pad = "P", .v = 2}),
              "{\"text\":\"a\\\"b\\\\c\\n\\u0001 ü\",\"att_key\":\"K\",\"att_nonce\":\"N\",\"pad\":\"P\",\"v\":2}");
    // The written time of a copy stored late stands before the filler, which stays last but `v`.
    EXPECT_EQ(encode_payload({.text = "hi", .att_nonce = "N", .sent_at = 1700000000123, .pad = "P", .v = 2}),
              R"({"text":"hi","att_nonce":"N","sent_at":1700000000123,"pad":"P","v":2})");
    EXPECT_EQ(encode_payload({.text = "hi", .sent_at = 5, .copy_id = "out-1", .seen_at = 4, .v = 2}),
              R"({"text":"hi","sent_at":5,"copy_id":"out-1","seen_at":4,"v":2})");
    const auto padded = encode_payload_padded({.text = "hi", .sent_at = 1700000000123});
    EXPECT_EQ(padded.size(), padding_bucket(padded.size()));
    EXPECT_EQ(decode_payload(padded), (MessagePayload{.text = "hi", .sent_at = 1700000000123, .v = 2}));
}

TEST(Payload, DecodeTable) {
    struct Case {
        const char* json;
        std::optional<MessagePayload> expected;
    };
    const Case cases[] = {
        {R"({"text":"hi","pad":"AAAA","v":2})", MessagePayload{.text = "hi", .v = 2}},
        {R"( {"text":"hi","extra":[1,2]} )", MessagePayload{.text = "hi"}},
        {R"({"text":"","att_key":"k","att_nonce":null,"pad":null,"v":null})", MessagePayload{.text = "", .att_key = "k"}},
        {R"({"text":"x","v":255})", MessagePayload{.text = "x", .v = 255}},
        {R"({"att_key":"k"})", std::nullopt},              // no text
        {"hello there", std::nullopt},                     // plain text
        {R"({"text":"a","text":"b"})", std::nullopt},      // a key twice
        {R"({"text":1})", std::nullopt},                   // wrong type
        {R"({"text":"a","att_key":5})", std::nullopt},     //
        {R"({"text":"a","v":256})", std::nullopt},         // v out of range
        {R"({"text":"a","v":1.5})", std::nullopt},         //
        {R"({"text":"a"} x)", std::nullopt},               // trailing content
        {R"(["text"])", std::nullopt},                     //
        {R"("text")", std::nullopt},                       //
        {"{\"text\":\"\xff\"}", std::nullopt},              // not UTF-8
        {"{\"text\":\"\xc3\xbc\"}", MessagePayload{.text = "\xc3\xbc"}},
        {R"({"text":null})", std::nullopt},                //
        {R"({"text":"a","att_key":{}})", std::nullopt},    //
        {R"({"text":"a","att_nonce":true})", std::nullopt},
        {R"({"text":"a","x":{"k":1,"k":2}})", std::nullopt},  // a key twice further in
        {R"({"x":{"text":"inner"},"text":"a","y":[{"v":900}]})", MessagePayload{.text = "a"}},
        // The written time: a whole number from 0 up; any other value is ignored as an unknown
        // member is (as a reader that does not know it does), but never given twice.
        {R"({"text":"a","sent_at":1700000000123})", MessagePayload{.text = "a", .sent_at = 1700000000123}},
        {R"({"text":"a","sent_at":0,"v":2})", MessagePayload{.text = "a", .sent_at = 0, .v = 2}},
        {R"({"text":"a","sent_at":-5})", MessagePayload{.text = "a"}},
        {R"({"text":"a","sent_at":1.5})", MessagePayload{.text = "a"}},
        {R"({"text":"a","sent_at":"1700000000123"})", MessagePayload{.text = "a"}},
        {R"({"text":"a","sent_at":{"at":1}})", MessagePayload{.text = "a"}},
        {R"({"text":"a","sent_at":99999999999999999999})", MessagePayload{.text = "a"}},
        {R"({"text":"a","sent_at":9223372036854775808})", MessagePayload{.text = "a"}},
        {R"({"text":"a","sent_at":null})", MessagePayload{.text = "a"}},
        {R"({"text":"a","x":{"sent_at":5}})", MessagePayload{.text = "a"}},
        {R"({"text":"a","sent_at":1,"sent_at":2})", std::nullopt},
        // The copy's id: a string, else ignored; the seen time as the written time.
        {R"({"text":"a","copy_id":"out-1"})", MessagePayload{.text = "a", .copy_id = "out-1"}},
        {R"({"text":"a","copy_id":"out-1","pad":"AA","v":2})", MessagePayload{.text = "a", .copy_id = "out-1", .v = 2}},
        {R"({"text":"a","copy_id":5})", MessagePayload{.text = "a"}},
        {R"({"text":"a","copy_id":{"id":"x"}})", MessagePayload{.text = "a"}},
        {R"({"text":"a","copy_id":"x","copy_id":"y"})", std::nullopt},
        {R"({"text":"a","copy_id":"o\u0075t"})", MessagePayload{.text = "a", .copy_id = "out"}},
        {R"({"text":"a","sent_at":5,"seen_at":4})", MessagePayload{.text = "a", .sent_at = 5, .seen_at = 4}},
        {R"({"text":"a","seen_at":-1})", MessagePayload{.text = "a"}},
        {R"({"text":"a","seen_at":"4"})", MessagePayload{.text = "a"}},
        // What its writer had seen last of the other side: a string, else ignored; read in place
        // and by the full reader alike, never given twice.
        {R"({"text":"a","copy_id":"out-1","seen_mark":"0123456789abcdef","pad":"AA","v":2})",
         MessagePayload{.text = "a", .copy_id = "out-1", .seen_mark = "0123456789abcdef", .v = 2}},
        {R"({"text":"a","sent_at":5,"seen_at":4,"seen_mark":"m"})",
         MessagePayload{.text = "a", .sent_at = 5, .seen_at = 4, .seen_mark = "m"}},
        {R"({"text":"a","seen_mark":7})", MessagePayload{.text = "a"}},
        {R"({"text":"a","seen_mark":["m"]})", MessagePayload{.text = "a"}},
        {R"({"text":"a","seen_mark":"m","seen_mark":"n"})", std::nullopt},
        {R"({"text":"a","seen_mark":"m"})", MessagePayload{.text = "a", .seen_mark = "m"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_payload(c.json), c.expected) << c.json;
        // The reader in place answers only what it fully understands, and then alike.
        if (auto plain = read_plain_payload(c.json)) {
            ASSERT_TRUE(c.expected) << c.json;
            EXPECT_EQ(plain->text, c.expected->text) << c.json;
            EXPECT_EQ(plain->att_key, c.expected->att_key) << c.json;
            EXPECT_EQ(plain->att_nonce, c.expected->att_nonce) << c.json;
            EXPECT_EQ(plain->v, c.expected->v) << c.json;
            EXPECT_EQ(plain->copy_id, c.expected->copy_id) << c.json;
            EXPECT_EQ(plain->seen_mark, c.expected->seen_mark) << c.json;
        }
        // Into a view that held the members of a full payload before: nothing of them is left.
        PayloadView reused{.text = "old", .att_key = "K", .att_nonce = "N", .copy_id = "C", .seen_mark = "M", .v = 2};
        const auto plain = read_plain_payload(c.json);
        ASSERT_EQ(read_plain_payload(c.json, reused), plain.has_value()) << c.json;
        if (plain) {
            EXPECT_EQ(reused.text, plain->text) << c.json;
            EXPECT_EQ(reused.att_key, plain->att_key) << c.json;
            EXPECT_EQ(reused.att_nonce, plain->att_nonce) << c.json;
            EXPECT_EQ(reused.v, plain->v) << c.json;
            EXPECT_EQ(reused.copy_id, plain->copy_id) << c.json;
            EXPECT_EQ(reused.seen_mark, plain->seen_mark) << c.json;
        }
    }
    // It reads what every client writes.
    const MessagePayload sent{
        .text = "hello", .att_key = "K", .att_nonce = "N", .copy_id = "out-17-0", .seen_mark = "fedcba9876543210"};
    for (const std::string& json : {encode_payload(sent), encode_payload_padded(sent)}) {
        auto plain = read_plain_payload(json);
        ASSERT_TRUE(plain) << json;
        EXPECT_EQ(plain->text, "hello");
        EXPECT_EQ(plain->att_key, "K");
        EXPECT_EQ(plain->att_nonce, "N");
        EXPECT_EQ(plain->copy_id, "out-17-0");
        EXPECT_EQ(plain->seen_mark, "fedcba9876543210");
    }
}

// Long strings are scanned sixteen bytes at a time: an escape, a quote, a control character or a
// byte above 127 is found at every position of a block and of the one after it, in the filler as
// in the text. Both readers are asked: the one in place must never take what the other refuses.
TEST(Payload, EscapesAndControlCharactersAtEveryPositionOfALongString) {
    const auto in_place = [](const std::string& json) -> std::optional<std::string> {
        auto plain = read_plain_payload(json);
        return plain ? std::optional<std::string>(plain->text) : std::nullopt;
    };
    const auto decoded = [](const std::string& json) -> std::optional<std::string> {
        auto payload = decode_payload(json);
        return payload ? std::optional<std::string>(payload->text) : std::nullopt;
    };
    constexpr std::size_t length = 40;
    for (std::size_t at = 0; at < length; ++at) {
        const std::string before(at, 'a'), after(length - 1 - at, 'b');
        const auto text = [](const std::string& body) { return R"({"text":")" + body + R"("})"; };
        const auto pad = [](const std::string& body) { return R"({"text":"t","pad":")" + body + R"("})"; };
        for (const char* escape : {"\\n", "\\\"", "\\u00e9"}) {
            const std::string body = before + escape + after;
            const std::string expected = nlohmann::json::parse("\"" + body + "\"").get<std::string>();
            EXPECT_EQ(decoded(text(body)), expected) << at << escape;
            EXPECT_EQ(decoded(pad(body)), "t") << at << escape;
            EXPECT_FALSE(in_place(text(body))) << at << escape;  // escapes are the full reader's
        }
        for (char control : {'\x01', '\x1f', '\n'}) {
            const std::string body = before + control + after;
            for (const std::string& json : {text(body), pad(body)}) {
                EXPECT_FALSE(decoded(json)) << at << int(control);
                EXPECT_FALSE(in_place(json)) << at << int(control);
            }
        }
        const std::string ended = R"({"text":")" + before + R"(","v":2})";
        EXPECT_EQ(in_place(ended), before) << at;
        EXPECT_EQ(decoded(ended), before) << at;
        // UTF-8 is checked once a string holds a byte above 127, wherever it stands.
        for (const std::string& body : {before + "\xc3\xa9" + after, before + "\x7f" + after}) {
            EXPECT_EQ(in_place(text(body)), body) << at;
            EXPECT_EQ(decoded(text(body)), body) << at;
        }
        const std::string broken = before + "\xff" + after;
        for (const std::string& json : {text(broken), pad(broken)}) {
            EXPECT_FALSE(in_place(json)) << at;
            EXPECT_FALSE(decoded(json)) << at;
        }
    }
}

// Every prefix of what clients write, and every one-byte change of it to a byte that matters to
// a reader: whenever the reader in place answers, the JSON library reads the text as a payload
// with the same members.
TEST(Payload, InPlaceReaderAnswersOnlyWhatTheJsonLibraryReadsAlike) {
    const auto agrees = [](const std::string& json) -> ::testing::AssertionResult {
        const auto plain = read_plain_payload(json);
        if (!plain) return ::testing::AssertionSuccess();
        const auto doc = nlohmann::json::parse(json, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) return ::testing::AssertionFailure() << "not JSON: " << json;
        for (const auto& [key, value] : doc.items()) {
            const bool known = key == "text" || key == "att_key" || key == "att_nonce" || key == "pad" || key == "v" ||
                               key == "copy_id" || key == "seen_mark";
            if (!known || (key == "v" ? !value.is_number_unsigned() : !value.is_string()))
                return ::testing::AssertionFailure() << "member " << key << " taken in " << json;
        }
        const auto member = [&](const char* key) -> std::optional<std::string> {
            return doc.contains(key) ? std::optional<std::string>(doc[key].get<std::string>()) : std::nullopt;
        };
        // -1 for no `v`: an optional int here trips g++ 12's false uninitialised warning.
        const int v = doc.contains("v") ? doc["v"].get<int>() : -1;
        const int plain_v = plain->v ? int(*plain->v) : -1;
        if (member("text") != std::optional<std::string>(plain->text) || member("att_key") != plain->att_key ||
            member("att_nonce") != plain->att_nonce || member("copy_id") != plain->copy_id ||
            member("seen_mark") != plain->seen_mark || v != plain_v)
            return ::testing::AssertionFailure() << "members differ in " << json;
        return ::testing::AssertionSuccess();
    };
    const std::vector<std::string> written = {
        encode_payload({.text = "hi"}),
        encode_payload_padded({.text = "message number 7 of the page, a usual short line"}),
        encode_payload_padded({.text = "tsch\xc3\xbc\xc3\x9f", .att_key = "K", .att_nonce = "N"}),
        encode_payload({.text = "a", .att_nonce = "N", .v = 200}),
        encode_payload({.text = "", .att_key = "K", .pad = "P"}),
        encode_payload_padded({.text = "ok", .copy_id = "out-1-0-2cf24dba5fb0a30e", .seen_mark = "e3b0c44298fc1c14"}),
        R"({"v":2,"pad":"P","text":"t"})",
    };
    const char telling[] = {'"', '\\', '\n', ' ', ',', ':', '{', '}', '0', '9', 'x', '\x7f', '\xc3', '\xff'};
    for (const auto& json : written) {
        ASSERT_TRUE(read_plain_payload(json)) << json;
        for (std::size_t length = 0; length <= json.size(); ++length) EXPECT_TRUE(agrees(json.substr(0, length)));
        for (std::size_t at = 0; at < json.size(); ++at) {
            for (char byte : telling) {
                std::string changed = json;
                changed[at] = byte;
                EXPECT_TRUE(agrees(changed)) << "byte " << int(byte) << " at " << at;
            }
        }
    }
}

// A text's mark is the start of its SHA-256 (the digits here from Python's hashlib), so the other
// side takes the same mark of a text it was shown live; a copy id carries its text's mark, and
// an id of an earlier version or of another shape carries none.
TEST(Payload, MarksOfTextsAndOfCopyIds) {
    EXPECT_EQ(text_mark("hello"), "2cf24dba5fb0a30e");
    EXPECT_EQ(text_mark(""), "e3b0c44298fc1c14");
    EXPECT_EQ(text_mark("tsch\xc3\xbc\xc3\x9f"), "5a4d9b9459251b4e");
    EXPECT_EQ(new_copy_id(1700000000123, 2, "hello"), "out-1700000000123-2-2cf24dba5fb0a30e");
    const struct {
        const char* id;
        std::optional<std::string_view> mark;
    } ids[] = {
        {"out-1700000000123-2-2cf24dba5fb0a30e", "2cf24dba5fb0a30e"},
        {"out-1700000000123-12", std::nullopt},      // an earlier version's
        {"out-1700000000123-2-2CF24DBA5FB0A30E", std::nullopt},
        {"out-1-2cf24dba5fb0a30", std::nullopt},     // fifteen digits
        {"-2cf24dba5fb0a30e", "2cf24dba5fb0a30e"},
        {"2cf24dba5fb0a30e", std::nullopt},          // no dash before it
        {"out-1-0-2cf24dba5fb0a3xe", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : ids) EXPECT_EQ(copy_mark(c.id), c.mark) << c.id;
}

TEST(Payload, PaddedEncodingLandsExactlyOnItsBucket) {
    const std::set<std::size_t> buckets = {64, 128, 256, 512, 1024, 2048, 4096, 8192};
    // Every length of short text, with and without attachment fields, and some long ones.
    std::vector<MessagePayload> payloads;
    for (std::size_t len = 0; len < 300; ++len) payloads.push_back({.text = std::string(len, 'a')});
    payloads.push_back({.text = "ab", .att_key = std::string(44, 'K'), .att_nonce = std::string(16, 'N')});
    payloads.push_back({.text = "tschüß \"quoted\"\n", .pad = "old", .v = 9});
    for (std::size_t len : {4000, 8100, 8200, 20000}) payloads.push_back({.text = std::string(len, 'z')});
    for (const auto& p : payloads) {
        const std::string json = encode_payload_padded(p);
        const std::size_t size = json.size();
        EXPECT_TRUE(buckets.contains(size) || (size > 8192 && size % 4096 == 0)) << size;
        EXPECT_EQ(size, padding_bucket(encode_payload({.text = p.text, .att_key = p.att_key, .att_nonce = p.att_nonce,
                                                       .pad = std::string(24, 'x'), .v = 2})
                                           .size()));
        EXPECT_TRUE(json.ends_with(",\"v\":2}"));
        auto back = decode_payload(json);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->text, p.text);
        EXPECT_EQ(back->att_key, p.att_key);
        EXPECT_EQ(back->v, 2);
    }
}

TEST(Payload, FillerIsRandomBase64AlphabetOfAtLeast24Characters) {
    const std::string a = encode_payload_padded({.text = "hi"});
    const std::string b = encode_payload_padded({.text = "hi"});
    EXPECT_NE(a, b);
    auto doc = nlohmann::json::parse(a);
    const std::string pad = doc["pad"];
    EXPECT_GE(pad.size(), 24u);
    EXPECT_EQ(pad.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"),
              std::string::npos);
    // "hi" with an empty filler is 28 bytes: 36 filler characters make it 64.
    EXPECT_EQ(a.size(), 64u);
    EXPECT_EQ(pad.size(), 36u);
}

TEST(Attachment, RoundTripWithFreshKeysEveryTime) {
    const Bytes file(1234, 0x5A);
    auto one = encrypt_attachment(file);
    auto two = encrypt_attachment(file);
    EXPECT_EQ(one.ciphertext.size(), file.size() + 16);
    EXPECT_EQ(one.key.size(), 44u);
    EXPECT_EQ(one.nonce.size(), 16u);
    EXPECT_NE(one.key, two.key);
    EXPECT_NE(one.nonce, two.nonce);
    EXPECT_NE(one.ciphertext, two.ciphertext);
    EXPECT_EQ(decrypt_attachment(one.key, one.nonce, one.ciphertext), file);
    EXPECT_EQ(decrypt_attachment(one.key, one.nonce, encrypt_attachment({}).ciphertext), std::nullopt);
    EXPECT_EQ(encrypt_attachment({}).ciphertext.size(), 16u);
}

TEST(Attachment, RefusesBadKeyNonceAndTag) {
    auto enc = encrypt_attachment(as_bytes("picture"));
    const std::string key31 = base64_encode(Bytes(31, 1));
    const std::string nonce16 = base64_encode(Bytes(16, 1));
    EXPECT_FALSE(decrypt_attachment(key31, enc.nonce, enc.ciphertext));
    EXPECT_FALSE(decrypt_attachment(enc.key, nonce16, enc.ciphertext));
    EXPECT_FALSE(decrypt_attachment("not base64", enc.nonce, enc.ciphertext));
    Bytes tampered = enc.ciphertext;
    tampered.back() ^= 0x80;
    EXPECT_FALSE(decrypt_attachment(enc.key, enc.nonce, tampered));
}

}  // namespace
}  // namespace quorvane::crypto
