#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "crypto/ratchet.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/stores/store_file.hpp"
#include "account.hpp"
#include "data_dir.hpp"

namespace quorvane::crypto {
namespace {

using User = testing::Account;

class Ratchet : public ::testing::Test {
protected:
    RatchetSession open(const User& me, const User& peer) {
        auto s = open_ratchet_session(dir.path, me.id, peer.id, me.keys.secret, peer.public_b64());
        EXPECT_TRUE(s);
        return *s;
    }
    std::filesystem::path file(const User& me, const User& peer) const {
        return dir.path / ("ratchet_v3_" + me.id + "_" + peer.id + ".json");
    }
    RatchetSession stored(const User& me, const User& peer) const {
        auto bytes = read_protected_file(file(me, peer));
        EXPECT_TRUE(bytes);
        auto session = *parse_session_json(as_text(*bytes));
        session.path = file(me, peer);
        return session;
    }

    testing::DataDir dir;
    User alice{"abc"};
    User bob{"abd"};
    const std::string ad = direct_associated_data("c1", "abc", "abd");
};

TEST_F(Ratchet, ChainsFollowByteOrderOfTheIds) {
    auto a = open(alice, bob);
    auto b = open(bob, alice);
    EXPECT_EQ(a.my_chain_id, 0);
    EXPECT_EQ(b.my_chain_id, 1);
    EXPECT_EQ(a.send_ck, b.recv_ck);
    EXPECT_EQ(a.recv_ck, b.send_ck);
    User ab{"ab"}, abc{"abc"};
    EXPECT_EQ(open(ab, abc).my_chain_id, 0);
    EXPECT_EQ(open(abc, ab).my_chain_id, 1);
}

TEST_F(Ratchet, InOrderBothWaysAndTheFileFollows) {
    auto a = open(alice, bob);
    auto b = open(bob, alice);
    for (int i = 0; i < 3; ++i) {
        auto wire = a.encrypt("to bob " + std::to_string(i), ad);
        ASSERT_TRUE(wire);
        EXPECT_EQ(b.decrypt(*wire, ad), "to bob " + std::to_string(i));
        auto back = b.encrypt("to alice", ad);
        EXPECT_EQ(a.decrypt(*back, ad), "to alice");
    }
    EXPECT_EQ(stored(alice, bob), a);
    EXPECT_EQ(stored(bob, alice).recv_n, 3u);
    // Reopening gives the saved session, not a fresh one.
    EXPECT_EQ(open(bob, alice), b);
}

TEST_F(Ratchet, FirstMessageIsNumberZeroAndTheFileHoldsTheNextNumber) {
    auto a = open(alice, bob);
    auto wire = a.encrypt("x", ad);
    auto bytes = *base64_decode(*wire);
    EXPECT_EQ(bytes.size(), 37u + 1);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "VKR3");
    EXPECT_EQ(bytes[4], 0);
    EXPECT_EQ(bytes[5] | bytes[6] | bytes[7] | bytes[8], 0);
    EXPECT_EQ(stored(alice, bob).send_n, 1u);
}

TEST_F(Ratchet, OutOfOrderWithinTheGapAndReplayRefused) {
    auto a = open(alice, bob);
    auto b = open(bob, alice);
    std::vector<std::string> wires;
    for (int i = 0; i < 6; ++i) wires.push_back(*a.encrypt("m" + std::to_string(i), ad));
    EXPECT_EQ(b.decrypt(wires[5], ad), "m5");
    EXPECT_EQ(b.recv_n, 6u);
    EXPECT_EQ(b.skipped.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.decrypt(wires[i], ad), "m" + std::to_string(i));
    EXPECT_TRUE(b.skipped.empty());
    EXPECT_EQ(b.decrypt(wires[3], ad), std::nullopt);  // replay
    EXPECT_EQ(b.decrypt(wires[5], ad), std::nullopt);
    EXPECT_EQ(stored(bob, alice), b);
}

TEST_F(Ratchet, GapLimitIs512) {
    auto a = open(alice, bob);
    auto b = open(bob, alice);
    auto far = a;
    far.send_n = 513;
    for (int i = 0; i < 513; ++i) far.send_ck = chain_step(far.send_ck).next_chain;
    const auto before = b;
    EXPECT_EQ(b.decrypt(*far.encrypt("too far", ad), ad), std::nullopt);
    EXPECT_EQ(b, before);

    auto edge = a;
    edge.send_n = 512;
    for (int i = 0; i < 512; ++i) edge.send_ck = chain_step(edge.send_ck).next_chain;
    EXPECT_EQ(b.decrypt(*edge.encrypt("edge", ad), ad), "edge");
    EXPECT_EQ(b.skipped.size(), 512u);
    // Two more stepped-over keys go past 512: only the 256 highest numbers remain (512 itself
    // was read, so the lowest kept is 258).
    ASSERT_TRUE(b.advance_to(515));
    EXPECT_EQ(b.skipped.size(), 256u);
    EXPECT_EQ(b.skipped.begin()->first, 258u);
    EXPECT_EQ(b.skipped.rbegin()->first, 514u);
}

// A forged or damaged body, or one checked under the wrong associated data, must not cost the
// genuine message its key: the session changes only after the tag verifies.
TEST_F(Ratchet, TamperedBodyIsRefusedWithEveryKeyKept) {
    auto a = open(alice, bob);
    auto b = open(bob, alice);
    const auto m0 = *a.encrypt("zero", ad);
    const auto m1 = *a.encrypt("one", ad);
    const auto m2 = *a.encrypt("two", ad);
    ASSERT_EQ(b.decrypt(m2, ad), "two");  // keys of 0 and 1 are now skipped keys
    const auto file_before = read_protected_file(file(bob, alice));

    auto flip = [](const std::string& wire, std::size_t at) {
        auto bytes = *base64_decode(wire);
        bytes[at] ^= 0x01;
        return base64_encode(bytes);
    };
    const auto before = b;
    for (const std::string& forged : {flip(m0, 30), flip(m0, 10) /* nonce */, flip(m1, 36) /* tag */})
        EXPECT_EQ(b.decrypt(forged, ad), std::nullopt);
    EXPECT_EQ(b.decrypt(m0, "other ad"), std::nullopt);
    // A future message, forged: the chain does not move.
    auto ahead = a;
    const auto m5 = *ahead.encrypt("five", ad);
    EXPECT_EQ(b.decrypt(flip(m5, 40), ad), std::nullopt);
    EXPECT_EQ(b.decrypt(*ahead.encrypt("six", ad), "other ad"), std::nullopt);
    EXPECT_EQ(b, before);
    EXPECT_EQ(read_protected_file(file(bob, alice)), file_before);

    EXPECT_EQ(b.decrypt(m0, ad), "zero");
    EXPECT_EQ(b.decrypt(m1, ad), "one");
}

TEST_F(Ratchet, WrongChainShortAndOldFormatsAreRefused) {
    auto a = open(alice, bob);
    auto own = *a.encrypt("mine", ad);
    EXPECT_EQ(a.decrypt(own, ad), std::nullopt);  // my own chain
    Bytes short_body = {'V', 'K', 'R', '3'};
    short_body.resize(36);
    short_body[4] = 1;
    EXPECT_EQ(a.decrypt(base64_encode(short_body), ad), std::nullopt);
    auto b = open(bob, alice);
    auto wire = *base64_decode(*b.encrypt("hi", ad));
    wire[3] = '2';
    EXPECT_EQ(a.decrypt(base64_encode(wire), ad), std::nullopt);
    EXPECT_EQ(a.decrypt("!!!", ad), std::nullopt);
}

TEST_F(Ratchet, UnusableFilesAreReplacedByAFreshSession) {
    auto a = open(alice, bob);
    (void)a.encrypt("advance", ad);
    auto fresh = [&] {
        auto s = open(alice, bob);
        return s.send_n == 0 && s.recv_n == 0;
    };
    auto rewrite = [&](std::string json) { ASSERT_TRUE(write_protected_file(file(alice, bob), as_bytes(json))); };
    std::string good = session_json(a);
    auto replace = [&](std::string from, std::string to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    for (const std::string& bad : {replace("\"version\":3", "\"version\":2"), replace(",\"skipped\":[]", ""),
                                   replace("\"send_n\":1", "\"send_n\":1,\"send_n\":1"), std::string("not json"),
                                   good + " trailing"}) {
        rewrite(good);
        EXPECT_FALSE(fresh());
        rewrite(bad);
        StoreNotices notices;
        auto s = open_ratchet_session(dir.path, alice.id, bob.id, alice.keys.secret, bob.public_b64(), &notices);
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->send_n == 0 && s->recv_n == 0) << bad;
        // The unreadable file is kept aside, under a name the user is told.
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (entry.path().filename().string().starts_with("ratchet_v3_abc_abd.json.unreadable-"))
                kept.push_back(entry.path());
        ASSERT_EQ(kept.size(), 1u) << bad;
        EXPECT_EQ(as_text(*read_protected_file(kept[0])), bad);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_NE(notices[0].find(kept[0].filename().string()), std::string::npos) << notices[0];
        std::filesystem::remove(kept[0]);
    }
    // A changed peer key discards the stored session.
    rewrite(good);
    User new_bob{"abd"};
    auto s = open_ratchet_session(dir.path, "abc", "abd", alice.keys.secret, new_bob.public_b64());
    EXPECT_EQ(s->send_n, 0u);
    EXPECT_EQ(s->peer_public_key, new_bob.keys.public_key);
}

TEST_F(Ratchet, LegacyFilesGoAndBadPeerKeysGiveNothing) {
    const auto legacy = dir.path / "ratchet_abc_abd.json";
    ASSERT_TRUE(write_file_atomic(legacy, std::string_view("{}")));
    open(alice, bob);
    EXPECT_FALSE(std::filesystem::exists(legacy));
    EXPECT_FALSE(open_ratchet_session(dir.path, "abc", "abd", alice.keys.secret, base64_encode(Bytes(31, 7))));
    EXPECT_FALSE(open_ratchet_session(dir.path, "abc", "abd", alice.keys.secret, "garbage"));
    // An id that cannot be a file name: a working session that lives in memory only.
    auto s = open_ratchet_session(dir.path, "a/../b", "abd", alice.keys.secret, bob.public_b64());
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->path.empty());
    EXPECT_TRUE(s->encrypt("x", ad));
    delete_ratchet_session_files(dir.path, "abc", "abd");
    EXPECT_FALSE(std::filesystem::exists(file(alice, bob)));
}

// A message sent from a state that is not on disk would, after the next start, go out again
// under the same number and key. A send whose state cannot be saved does not happen: the
// session stays where the file is, and the error says why.
TEST_F(Ratchet, ASendWhoseStateCannotBeSavedDoesNotHappen) {
    auto a = open(alice, bob);
    auto b = open(bob, alice);
    const auto one = a.encrypt("one", ad);
    ASSERT_TRUE(one);
    const auto blocker = file(alice, bob).string() + ".tmp";  // a folder where the writer's file goes
    std::filesystem::create_directory(blocker);
    const auto two = a.encrypt("two", ad);
    ASSERT_FALSE(two);
    EXPECT_NE(two.error().find("Could not save"), std::string::npos) << two.error();
    EXPECT_EQ(a.send_n, 1u);
    EXPECT_EQ(stored(alice, bob), a);
    std::filesystem::remove(blocker);
    const auto retried = a.encrypt("two", ad);
    ASSERT_TRUE(retried);
    EXPECT_EQ(stored(alice, bob).send_n, 2u);
    EXPECT_EQ(b.decrypt(*one, ad), "one");
    EXPECT_EQ(b.decrypt(*retried, ad), "two");
}

// Reading gives the text all the same, but the session stays as saved, so the file and the
// session agree; the message can be read again from the file's state.
TEST_F(Ratchet, AReadWhoseStateCannotBeSavedLeavesTheSessionAsSaved) {
    auto a = open(alice, bob);
    const auto m0 = *a.encrypt("zero", ad);
    const auto m1 = *a.encrypt("one", ad);
    auto b = open(bob, alice);
    const auto blocker = file(bob, alice).string() + ".tmp";
    std::filesystem::create_directory(blocker);
    EXPECT_EQ(b.decrypt(m1, ad), "one");
    EXPECT_TRUE(b.last_save_error);
    EXPECT_EQ(b.recv_n, 0u);
    EXPECT_TRUE(b.skipped.empty());
    std::filesystem::remove(blocker);
    b.last_save_error.reset();
    EXPECT_EQ(b.decrypt(m0, ad), "zero");
    EXPECT_EQ(b.decrypt(m1, ad), "one");
    EXPECT_EQ(b.last_save_error, std::nullopt);
    EXPECT_EQ(stored(bob, alice).recv_n, 2u);
}

TEST_F(Ratchet, CountersStayAtTheirMaximum) {
    auto a = open(alice, bob);
    a.send_n = 0xFFFFFFFFu;
    (void)a.encrypt("x", ad);
    EXPECT_EQ(a.send_n, 0xFFFFFFFFu);
}

TEST(DirectAssociatedData, IdsInByteOrder) {
    EXPECT_EQ(direct_associated_data("c1", "u2", "u10"), "quorvane-dm-3|c1|u10|u2");
    EXPECT_EQ(direct_associated_data("c1", "u10", "u2"), "quorvane-dm-3|c1|u10|u2");
}

// Both readers of a body agree; the one that decodes gives the text's bytes.
TEST(DirectCiphertext, RecognisedOverTwentyBytes) {
    auto text_of = [](char tag, std::size_t size) {
        Bytes body = {'V', 'K', 'R', static_cast<std::uint8_t>(tag)};
        body.resize(size);
        return base64_encode(body);
    };
    std::string bad_digit = text_of('3', 24);
    bad_digit[bad_digit.size() - 3] = '*';
    const std::vector<std::pair<std::string, bool>> cases = {
        {text_of('3', 20), false}, {text_of('3', 21), true},        {text_of('2', 21), true},
        {text_of('4', 21), false}, {"hello", false},                {base64_encode(Bytes(300, 7)), false},
        {bad_digit, false},        {text_of('3', 21) + "=", false},
    };
    for (const auto& [text, direct] : cases) {
        EXPECT_EQ(is_direct_ciphertext(text), direct) << text;
        // Onto a page's bytes so far: a text that is no direct ciphertext leaves them as they were.
        Bytes out = {1, 2, 3};
        EXPECT_EQ(direct_ciphertext_bytes_onto(text, out), direct) << text;
        Bytes expected = direct ? *base64_decode(text) : Bytes{};
        expected.insert(expected.begin(), {1, 2, 3});
        EXPECT_EQ(out, expected) << text;
    }
}

// Decrypting from the decoded bytes is decrypting the text: the same plaintext and the same
// spent key, and a damaged message costs no key. Onto the texts a page opened so far, one that
// does not open adds nothing to them.
TEST(DirectCiphertext, DecryptingTheDecodedBytes) {
    const auto alice = x25519_generate();
    const auto bob = x25519_generate();
    auto sender = *open_ratchet_session({}, "a:1", "b:1", alice.secret, base64_encode(bob.public_key));
    auto by_text = *open_ratchet_session({}, "b:1", "a:1", bob.secret, base64_encode(alice.public_key));
    auto by_bytes = by_text;
    const std::string first = *sender.encrypt("first", "ad");
    const std::string second = *sender.encrypt("second", "ad");
    Bytes bytes = *base64_decode(second);
    bytes.back() ^= 1;
    std::string opened = "so far";
    EXPECT_EQ(by_bytes.decrypt_wire_unsaved(bytes, "ad"), std::nullopt);
    EXPECT_FALSE(by_bytes.decrypt_wire_unsaved_onto(bytes, "ad", opened));
    EXPECT_EQ(opened, "so far");
    EXPECT_EQ(by_bytes, by_text);
    // The second first, then the first from the keys stepped over.
    for (const std::string& wire : {second, first}) {
        const auto text = by_text.decrypt_unsaved(wire, "ad");
        ASSERT_TRUE(text);
        const std::string before = opened;
        EXPECT_TRUE(by_bytes.decrypt_wire_unsaved_onto(*base64_decode(wire), "ad", opened));
        EXPECT_EQ(opened, before + *text);
        EXPECT_EQ(by_bytes, by_text);
    }
    EXPECT_EQ(opened, "so farsecondfirst");
    EXPECT_EQ(by_bytes.decrypt_wire_unsaved(*base64_decode(first), "ad"), std::nullopt);
    EXPECT_FALSE(by_bytes.decrypt_wire_unsaved_onto(Bytes(21, 0), "ad", opened));
    EXPECT_EQ(opened, "so farsecondfirst");
}

}  // namespace
}  // namespace quorvane::crypto
