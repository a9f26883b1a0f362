// The history copy of direct messages, page decryption of direct and group conversations, and
// what sign-in prepares, between two local users sharing one data folder.
#include <gtest/gtest.h>

#include "crypto/base64.hpp"
#include "crypto/group_key.hpp"
#include "crypto/history.hpp"
#include "crypto/stores/key_publication.hpp"
#include "crypto/stores/protected_file.hpp"
#include "crypto/primitives.hpp"
#include "account.hpp"
#include "data_dir.hpp"

namespace quorvane::crypto {
namespace {

using testing::Account;

api::Message message(std::string id, std::string body, bool encrypted = true) {
    api::Message m;
    m.id = std::move(id);
    m.body = std::move(body);
    m.kind = "text";
    m.encrypted = encrypted;
    return m;
}

class History : public ::testing::Test {
protected:
    HistoryContext context_of(const Account& me, const Account& peer) {
        HistoryContext c;
        c.data_dir = dir.path;
        c.my_user_id = me.id;
        c.conversation_id = "c1";
        c.conversation_kind = "direct";
        c.peer_user_id = peer.id;
        auto& friends = me.id == alice.id ? alice_friends : bob_friends;
        friends = {api::Friend{}};
        friends[0].user_id = peer.id;
        friends[0].public_key = peer.public_b64();
        c.friends = friends;
        c.pad_messages = false;
        c.load_identity = [this, &me](std::string_view) -> std::expected<IdentityKeys, std::string> {
            ++identity_loads;
            return IdentityKeys{me.keys.secret, me.public_b64()};
        };
        return c;
    }

    testing::DataDir dir;
    Account alice{"u2"};
    Account bob{"u10"};
    std::vector<api::Friend> alice_friends, bob_friends;
    int identity_loads = 0;
};


TEST_F(History, HistoryCopyReadsOnBothSidesAndTheSenderNeverDecryptsItsOwn) {
    auto mine = context_of(alice, bob);
    auto wire = encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = "hello", .att_key = "K", .att_nonce = "N"});
    ASSERT_TRUE(wire) << wire.error().why;

    // Bob decrypts it through his session; Alice reads it back from her cache only.
    std::vector<api::Message> theirs = {message("m1", *wire)};
    decrypt_conversation_page(context_of(bob, alice), theirs);
    EXPECT_EQ(theirs[0].body, "hello");
    EXPECT_EQ(theirs[0].att_key, "K");
    EXPECT_EQ(theirs[0].att_nonce, "N");

    identity_loads = 0;
    std::vector<api::Message> own = {message("m1", *wire)};
    decrypt_conversation_page(mine, own);
    EXPECT_EQ(own[0].body, "hello");
    EXPECT_EQ(identity_loads, 0);  // no session opened

    // Once cached, Bob's page needs no session either.
    identity_loads = 0;
    std::vector<api::Message> again = {message("m1", *wire)};
    decrypt_conversation_page(context_of(bob, alice), again);
    EXPECT_EQ(again[0].body, "hello");
    EXPECT_EQ(identity_loads, 0);
}

// The session is opened at the page's first body the cache cannot answer, and only once, even
// when it cannot be opened; a page the cache answers in full never asks for it.
TEST_F(History, TheSessionIsAskedForOnceAtTheFirstMiss) {
    auto mine = context_of(alice, bob);
    std::vector<std::string> wires;
    for (const char* text : {"one", "two", "three"})
        wires.push_back(*encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = text}));
    const std::string ad = direct_associated_data("c1", bob.id, alice.id);
    DecryptCache cache;
    cache.insert("m1", wires[0], R"({"text":"one"})");
    auto page_of = [&](std::size_t count) {
        std::vector<api::Message> page;
        for (std::size_t i = 0; i < count; ++i) page.push_back(message("m" + std::to_string(i + 1), wires[i]));
        return page;
    };
    int asked = 0;
    auto page = page_of(1);
    EXPECT_FALSE(decrypt_dm_messages(page, cache, SessionOpener([&] { return ++asked, nullptr; }), ad));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(page[0].body, "one");

    page = page_of(3);
    EXPECT_FALSE(decrypt_dm_messages(page, cache, SessionOpener([&] { return ++asked, nullptr; }), ad));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page[0].body, "one");
    EXPECT_EQ(page[1].body, "Unable to decrypt");
    EXPECT_EQ(page[2].body, "Unable to decrypt");

    auto session = open_dm_session_for(context_of(bob, alice), alice.id);
    ASSERT_TRUE(session);
    asked = 0;
    page = page_of(3);
    EXPECT_TRUE(decrypt_dm_messages(page, cache, SessionOpener([&] { return ++asked, &*session; }), ad));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(page[1].body, "two");
    EXPECT_EQ(page[2].body, "three");
    EXPECT_EQ(cache.get("m9", wires[2]), R"({"text":"three"})");
}

// A ciphertext opens once: its other copies on the same page (a quote of a body above it, a body
// below the quote that opened it, the same body under another id) read the text it opened.
TEST_F(History, EveryCopyOfACiphertextOnAPageReadsTheTextItOpened) {
    auto mine = context_of(alice, bob);
    const std::string texts[] = {"zero", "one", "two"};
    std::vector<std::string> wires;
    for (const auto& text : texts) wires.push_back(*encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = text}));
    const std::string ad = direct_associated_data("c1", bob.id, alice.id);
    auto session = open_dm_session_for(context_of(bob, alice), alice.id);
    ASSERT_TRUE(session);
    std::vector<api::Message> page = {
        message("m0", wires[0]), message("m1", "plain", false), message("m2", wires[2]),
        message("m3", wires[1]), message("m4", wires[2]),
        message("m5", base64_encode(Bytes{'V', 'K', 'R', '3', 0, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                          13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28})),
    };
    page[1].reply_to = api::ReplyPreview{"Alice", wires[0]};
    page[2].reply_to = api::ReplyPreview{"Alice", wires[1]};
    DecryptCache cache;
    EXPECT_TRUE(decrypt_dm_messages(page, cache, &*session, ad));
    const char* bodies[] = {"zero", "plain", "two", "one", "two", "Unable to decrypt"};
    for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i].body, bodies[i]) << i;
    EXPECT_EQ(page[1].reply_to->snippet, "zero");
    EXPECT_EQ(page[2].reply_to->snippet, "one");
    EXPECT_EQ(session->recv_n, 3u);
    for (std::size_t i = 0; i < wires.size(); ++i)
        EXPECT_EQ(cache.get("any", wires[i]), R"({"text":")" + texts[i] + R"("})");
}

// Only a body that came through the conversation's encryption is sealed: opened by the session,
// read from the cache, or one that could not be opened (that line is this client's own). A plain
// body is not, whether or not the backend flagged it encrypted.
TEST_F(History, OnlyWhatCameThroughTheEncryptionIsSealed) {
    auto mine = context_of(alice, bob);
    const auto opened = encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = "opened"});
    const auto cached = encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = "cached"});
    ASSERT_TRUE(opened && cached);
    std::vector<api::Message> first = {message("m2", *cached)};
    decrypt_conversation_page(context_of(bob, alice), first);
    ASSERT_TRUE(first[0].sealed);

    std::vector<api::Message> page = {
        message("m1", *opened), message("m2", *cached), message("m3", "It is me, your friend", false),
        message("m4", "flagged, but no ciphertext", true),
        message("m5", base64_encode(Bytes{'V', 'K', 'R', '3', 0, 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                          13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28})),
    };
    decrypt_conversation_page(context_of(bob, alice), page);
    const struct {
        const char* body;
        bool sealed;
    } expected[] = {{"opened", true}, {"cached", true}, {"It is me, your friend", false},
                    {"flagged, but no ciphertext", false}, {"Unable to decrypt", true}};
    for (std::size_t i = 0; i < page.size(); ++i) {
        EXPECT_EQ(page[i].body, expected[i].body) << i;
        EXPECT_EQ(page[i].sealed, expected[i].sealed) << i;
    }
    // Decoding a page never seals anything: only decryption does.
    EXPECT_FALSE(message("m6", "x").sealed);
}

// The page's keys are taken two at a time before it is read: with quotes, bodies that are not
// ciphertexts and messages that are never decrypted among them, each text still meets its own row.
TEST_F(History, EachTextOfAPageMeetsItsOwnCacheRow) {
    auto mine = context_of(alice, bob);
    std::vector<std::string> wires;
    for (const char* text : {"zero", "one", "two", "three", "four"})
        wires.push_back(*encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = text}));
    const std::string ad = direct_associated_data("c1", bob.id, alice.id);
    DecryptCache cache;
    for (std::size_t i = 0; i < wires.size(); ++i)
        cache.insert("m" + std::to_string(i), wires[i], R"({"text":"row )" + std::to_string(i) + R"("})");
    std::vector<api::Message> page = {
        message("m0", wires[0]),          message("plain", "VktSM looks like one but is not sent as one", false),
        message("m1", wires[1]),          message("deleted", wires[4]),
        message("m2", wires[2]),          message("m3", "not base64 at all"),
        message("m4", wires[4]),
    };
    page[3].deleted = true;
    page[4].reply_to = api::ReplyPreview{"Alice", wires[3]};
    page[6].reply_to = api::ReplyPreview{"Alice", "a quote in plain text"};
    EXPECT_FALSE(decrypt_dm_messages(page, cache, nullptr, ad));
    EXPECT_EQ(page[0].body, "row 0");
    EXPECT_EQ(page[1].body, "VktSM looks like one but is not sent as one");
    EXPECT_EQ(page[2].body, "row 1");
    EXPECT_EQ(page[3].body, wires[4]);
    EXPECT_EQ(page[4].body, "row 2");
    EXPECT_EQ(page[4].reply_to->snippet, "row 3");
    EXPECT_EQ(page[5].body, "not base64 at all");
    EXPECT_EQ(page[6].body, "row 4");
    EXPECT_EQ(page[6].reply_to->snippet, "a quote in plain text");
}

// Alice signed in on a second computer (the same account, another key), and Bob sealed for that
// key from then on. Her first computer's session refuses those bodies: one sent while it knows the
// account's key is the other computer's says it was written for that computer; one sent before
// that, one refused without a session to try, or any while it knows of no other key, says only
// that it could not be opened.
TEST_F(History, ABodyForTheAccountsOtherComputerSaysSoOnlyWhileItsKeyIsKnown) {
    Account alice_elsewhere{alice.id};
    auto sealed = [&](const Account& for_whom, const char* text) {
        return *encrypt_history_copy(context_of(bob, for_whom), "c1", alice.id, MessagePayload{.text = text});
    };
    const std::string for_here = sealed(alice, "for this computer");
    const std::string early = sealed(alice_elsewhere, "before the key was seen");
    const std::string late = sealed(alice_elsewhere, "after the key was seen");
    const std::string ad = direct_associated_data("c1", alice.id, bob.id);
    auto page_of = [&] {
        std::vector<api::Message> page = {message("m1", for_here), message("m2", early), message("m3", late)};
        for (std::int64_t i = 0; i < 3; ++i) page[static_cast<std::size_t>(i)].sent_at = 1'000 * (i + 1);
        return page;
    };
    using U = api::Unopened;
    const struct {
        const char* name;
        std::optional<std::int64_t> since;
        bool session;
        U first, second, third;
    } cases[] = {
        {"other key seen at 2500", 2'500, true, U::No, U::Unreadable, U::ForOtherComputer},
        {"other key seen at 2000", 2'000, true, U::No, U::ForOtherComputer, U::ForOtherComputer},
        {"no other key known", std::nullopt, true, U::No, U::Unreadable, U::Unreadable},
        {"no session to try", 0, false, U::Unreadable, U::Unreadable, U::Unreadable},
    };
    for (const auto& c : cases) {
        auto session = open_dm_session_for(context_of(alice, bob), bob.id);
        ASSERT_TRUE(session);
        DecryptCache cache;
        auto page = page_of();
        decrypt_dm_messages(page, cache, c.session ? &*session : nullptr, ad, c.since);
        EXPECT_EQ(page[0].unopened, c.first) << c.name;
        EXPECT_EQ(page[1].unopened, c.second) << c.name;
        EXPECT_EQ(page[2].unopened, c.third) << c.name;
        EXPECT_EQ(page[0].body, c.session ? "for this computer" : "Unable to decrypt") << c.name;
        EXPECT_EQ(page[2].body, "Unable to decrypt") << c.name;
    }
}

// The same from the record beside this computer's key, as a page of the open chat reads it from
// the data folder: a body refused before the key's first publication or while the account's key
// was another computer's says it was written for that computer, also after a restart (nothing
// held in memory); a record of another key (the key file made again) says nothing.
TEST_F(History, APageReadsTheTimesTheAccountsKeyWasElsewhereFromTheRecordBesideTheKey) {
    Account alice_elsewhere{alice.id};
    auto sealed = [&](const Account& for_whom, const char* text) {
        return *encrypt_history_copy(context_of(bob, for_whom), "c1", alice.id, MessagePayload{.text = text});
    };
    const std::vector<std::pair<std::int64_t, std::string>> sent = {
        {1'000, sealed(alice_elsewhere, "before the first publication")},
        {2'500, sealed(alice_elsewhere, "after it, a broken seal")},
        {3'500, sealed(alice_elsewhere, "while the other computer's key was out")},
        {4'500, sealed(alice_elsewhere, "after this one's went out again")},
        {5'000, sealed(alice, "for this computer")},
    };
    using U = api::Unopened;
    const KeyPublication kept{alice.public_b64(), 100, 2'000, {{3'000, 4'000}}};
    const struct {
        const char* name;
        std::optional<KeyPublication> record;
        std::optional<std::int64_t> since;
        std::vector<U> unopened;
    } cases[] = {
        {"the record", kept, std::nullopt, {U::ForOtherComputer, U::Unreadable, U::ForOtherComputer, U::Unreadable, U::No}},
        {"the record and the other key seen at 4500", kept, 4'500,
         {U::ForOtherComputer, U::Unreadable, U::ForOtherComputer, U::ForOtherComputer, U::No}},
        {"a record of another key", KeyPublication{bob.public_b64(), 100, 2'000, {{3'000, 4'000}}}, std::nullopt,
         {U::Unreadable, U::Unreadable, U::Unreadable, U::Unreadable, U::No}},
        {"no record", std::nullopt, std::nullopt, {U::Unreadable, U::Unreadable, U::Unreadable, U::Unreadable, U::No}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(key_publication_path(dir.path, alice.id));
        if (c.record) {
            ASSERT_TRUE(save_key_publication(dir.path, alice.id, *c.record));
        }
        std::vector<api::Message> page;
        for (const auto& [at, body] : sent) {
            page.push_back(message("m" + std::to_string(at), body));
            page.back().sent_at = at;
        }
        auto context = context_of(alice, bob);
        context.key_elsewhere_since = c.since;
        decrypt_conversation_page(context, page);
        for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(page[i].unopened, c.unopened[i]) << c.name << " " << page[i].id;
        EXPECT_EQ(page.back().body, "for this computer") << c.name;
    }
}

TEST_F(History, PaddingGoesOnTheWireButTheOwnCopyIsUnpadded) {
    auto mine = context_of(alice, bob);
    mine.pad_messages = true;
    auto wire = *encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = "hi"});
    auto cached = load_decrypt_cache(dir.path, alice.id, bob.id).get("", wire);
    EXPECT_EQ(cached, R"({"text":"hi"})");
    std::vector<api::Message> theirs = {message("m1", wire)};
    decrypt_conversation_page(context_of(bob, alice), theirs);
    EXPECT_EQ(theirs[0].body, "hi");
    auto padded = load_decrypt_cache(dir.path, bob.id, alice.id).get("m1", wire);
    ASSERT_TRUE(padded);
    EXPECT_EQ(padded->size(), 64u);
}

// The sender can never decrypt its own message: when its copy cannot be kept, the message does
// not go out as a history copy nobody of the two could read back on this side.
TEST_F(History, AHistoryCopyWhoseOwnCopyCannotBeSavedIsRefused) {
    std::filesystem::create_directory(dir.path / ("decrypt_cache_" + alice.id + "_" + bob.id + ".json.tmp"));
    StoreNotices notices;
    auto mine = context_of(alice, bob);
    mine.notices = &notices;
    auto wire = encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = "hi"});
    ASSERT_FALSE(wire);
    EXPECT_EQ(wire.error().kind, SealFailure::Kind::Other);
    EXPECT_TRUE(wire.error().why.starts_with("Could not save your copy of this message")) << wire.error().why;
}

// Reading a page whose session cannot be written still shows the texts, and says what was not
// saved; a cache that cannot be read is kept aside and said too. (A cache that cannot be
// written is in ACrashDuringAPageLosesNoMessage.)
TEST_F(History, APageTellsOfStoresItCouldNotSaveOrRead) {
    auto wire = *encrypt_history_copy(context_of(alice, bob), "c1", bob.id, MessagePayload{.text = "hello"});
    const auto cache_file = dir.path / ("decrypt_cache_" + bob.id + "_" + alice.id + ".json");
    ASSERT_TRUE(write_file_atomic(cache_file, std::string_view("not json")));
    std::filesystem::create_directory(dir.path / ("ratchet_v3_" + bob.id + "_" + alice.id + ".json.tmp"));
    StoreNotices notices;
    auto theirs = context_of(bob, alice);
    theirs.notices = &notices;
    std::vector<api::Message> page = {message("m1", wire)};
    decrypt_conversation_page(theirs, page);
    EXPECT_EQ(page[0].body, "hello");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_TRUE(notices[0].starts_with("Could not read " + cache_file.filename().string() + ": it was kept as"))
        << notices[0];
    EXPECT_TRUE(notices[1].starts_with("Could not save the encryption state")) << notices[1];
}

// A message's key is spent once its session is on disk, so its plaintext must reach the cache
// first. Each case stops the page's saves where a crash would: before the cache is written, or
// between the cache and the session. After a restart every message of the page still reads, and
// the next message from the peer too.
TEST_F(History, ACrashDuringAPageLosesNoMessage) {
    const auto cache_file = dir.path / ("decrypt_cache_" + bob.id + "_" + alice.id + ".json");
    const auto session_file = dir.path / ("ratchet_v3_" + bob.id + "_" + alice.id + ".json");
    struct Case {
        const char* name;
        std::filesystem::path stopped;  // the file whose write does not happen
        std::string_view notice;
    };
    const Case cases[] = {
        {"before the cache", cache_file, "Could not save decrypted messages: "},
        {"before the session", session_file, "Could not save the encryption state: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(cache_file);
        std::filesystem::remove(session_file);
        auto mine = context_of(alice, bob);
        std::vector<api::Message> page;
        for (int i = 0; i < 3; ++i) {
            const std::string text = "m" + std::to_string(i);
            page.push_back(message(text, *encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = text})));
        }
        page[1].reply_to = api::ReplyPreview{"Alice", page[0].body};
        const auto wires = page;
        // A fresh session on disk before the page, as after an earlier start.
        ASSERT_TRUE(open_dm_session_for(context_of(bob, alice), alice.id));
        ASSERT_TRUE(std::filesystem::exists(session_file));

        const auto blocker = c.stopped.string() + ".tmp";  // a folder where the writer's file goes
        std::filesystem::create_directory(blocker);
        StoreNotices notices;
        auto theirs = context_of(bob, alice);
        theirs.notices = &notices;
        auto first = wires;
        decrypt_conversation_page(theirs, first);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i].body, "m" + std::to_string(i));
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].starts_with(c.notice)) << notices[0];
        std::filesystem::remove(blocker);

        auto restarted = wires;
        decrypt_conversation_page(context_of(bob, alice), restarted);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(restarted[i].body, "m" + std::to_string(i));
        EXPECT_EQ(restarted[1].reply_to->snippet, "m0");
        std::vector<api::Message> next = {message("m3", *encrypt_history_copy(mine, "c1", bob.id, {.text = "m3"}))};
        decrypt_conversation_page(context_of(bob, alice), next);
        EXPECT_EQ(next[0].body, "m3");
    }
}

// The session is saved once the page is in the cache: its keys are spent on disk too.
TEST_F(History, APageSpendsItsKeysInTheSavedSession) {
    auto mine = context_of(alice, bob);
    std::vector<api::Message> page = {message("a", *encrypt_history_copy(mine, "c1", bob.id, {.text = "a"})),
                                      message("b", *encrypt_history_copy(mine, "c1", bob.id, {.text = "b"}))};
    const auto wires = page;
    decrypt_conversation_page(context_of(bob, alice), page);
    EXPECT_EQ(page[1].body, "b");
    auto saved = open_ratchet_session(dir.path, bob.id, alice.id, bob.keys.secret, alice.public_b64());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->recv_n, 2u);
    EXPECT_EQ(saved->decrypt_unsaved(wires[0].body, direct_associated_data("c1", bob.id, alice.id)), std::nullopt);
}

TEST_F(History, PageRulesForDirectMessages) {
    auto theirs = context_of(bob, alice);
    auto wire = *encrypt_history_copy(context_of(alice, bob), "c1", bob.id, MessagePayload{.text = "x"});
    Bytes short20 = {'V', 'K', 'R', '3'};
    short20.resize(20);
    Bytes long21 = short20;
    long21.resize(21);
    std::vector<api::Message> page = {
        message("plain", wire, false),
        message("deleted", wire),
        message("call", wire),
        message("short", base64_encode(short20)),
        message("unknown", base64_encode(long21)),
        message("text", "just text"),
    };
    page[1].deleted = true;
    page[2].kind = "call";
    page[4].att_key = "stale";
    auto expected = page;
    expected[4].body = "Unable to decrypt";
    expected[4].att_key.reset();
    expected[4].sealed = true;  // the line is the client's, not the backend's
    expected[4].unopened = api::Unopened::Unreadable;
    decrypt_conversation_page(theirs, page);
    EXPECT_EQ(page, expected);
}

TEST_F(History, ReplySnippetsAreCutAt80Characters) {
    auto mine = context_of(alice, bob);
    const std::string eighty(80, 'e');
    const std::string eighty_one = std::string(79, 'e') + "üü";
    auto w80 = *encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = eighty});
    auto w81 = *encrypt_history_copy(mine, "c1", bob.id, MessagePayload{.text = eighty_one});
    std::vector<api::Message> page = {message("a", "plain", false), message("b", "plain", false), message("c", "plain", false)};
    page[0].reply_to = api::ReplyPreview{"Alice", w80};
    page[1].reply_to = api::ReplyPreview{"Alice", w81};
    page[2].reply_to = api::ReplyPreview{"Alice", base64_encode(Bytes{'V', 'K', 'R', '3', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18})};
    decrypt_conversation_page(context_of(bob, alice), page);
    EXPECT_EQ(page[0].reply_to->snippet, eighty);
    EXPECT_EQ(page[1].reply_to->snippet, std::string(79, 'e') + "ü…");
    EXPECT_EQ(page[2].reply_to->snippet, "Unable to decrypt");
}

TEST_F(History, AFailedQuoteLeavesTheMessageItQuotesReadable) {
    // The quote is tried through the session before the body; with the wrong conversation it
    // fails, and the body's key must still be there.
    auto wire = *encrypt_history_copy(context_of(alice, bob), "c1", bob.id, MessagePayload{.text = "body"});
    auto theirs = context_of(bob, alice);
    theirs.conversation_id = "other";
    std::vector<api::Message> quoted = {message("q", "plain", false)};
    quoted[0].reply_to = api::ReplyPreview{"Alice", wire};
    decrypt_conversation_page(theirs, quoted);
    EXPECT_EQ(quoted[0].reply_to->snippet, "Unable to decrypt");
    std::vector<api::Message> page = {message("m", wire)};
    decrypt_conversation_page(context_of(bob, alice), page);
    EXPECT_EQ(page[0].body, "body");
}

TEST_F(History, HistoryCopyErrors) {
    auto c = context_of(alice, bob);
    c.my_user_id.clear();
    using K = SealFailure::Kind;
    EXPECT_EQ(encrypt_history_copy(c, "c1", bob.id, {}).error(), (SealFailure{K::Other, "Not signed in"}));
    c = context_of(alice, bob);
    EXPECT_EQ(encrypt_history_copy(c, "c1", "stranger", {}).error().kind, K::PeerHasNoKey);
    alice_friends[0].public_key.pop_back();
    EXPECT_EQ(encrypt_history_copy(c, "c1", bob.id, {}).error().kind, K::PeerHasNoKey);

    c = context_of(alice, bob);
    c.load_identity = [](std::string_view) -> std::expected<IdentityKeys, std::string> { return std::unexpected("no"); };
    EXPECT_EQ(encrypt_history_copy(c, "c1", bob.id, {}).error(), (SealFailure{K::PeerHasNoKey, "key for secure links: no"}));
}

TEST_F(History, AVerifiedPeerWithAChangedPublishedKeyIsRefused) {
    auto c = context_of(alice, bob);
    const VerifiedPeerStore trust{alice.id, {{bob.id, {short_hash_hex(x25519_generate().public_key), 1}}}};
    c.verified_peers = &trust;
    EXPECT_EQ(encrypt_history_copy(c, "c1", bob.id, {}).error(), (SealFailure{SealFailure::Kind::KeyChanged, "Security key changed"}));
    const VerifiedPeerStore same{alice.id, {{bob.id, {short_hash_hex(bob.keys.public_key), 1}}}};
    c.verified_peers = &same;
    EXPECT_TRUE(encrypt_history_copy(c, "c1", bob.id, {}));
}

TEST_F(History, APageWithoutEncryptedMessagesLeavesTheCacheAlone) {
    std::vector<api::Message> page = {message("a", "hi", false)};
    decrypt_conversation_page(context_of(bob, alice), page);
    EXPECT_FALSE(std::filesystem::exists(dir.path / "decrypt_cache_u10_u2.json"));
    EXPECT_EQ(identity_loads, 0);
}

TEST_F(History, GroupPages) {
    const Key32 key = random_array<32>();
    GroupKeyStore store;
    HistoryContext c;
    c.my_user_id = "u1";
    c.conversation_id = "g1";
    c.group_keys = &store;
    const std::string wire = *encrypt_group_message(key, 3, "g1", encode_payload({.text = "hi", .att_key = "K"}));
    const std::string empty = *encrypt_group_message(key, 3, "g1", "");
    std::vector<api::Message> page = {message("a", wire), message("b", empty), message("c", "plain", false)};
    page[2].reply_to = api::ReplyPreview{"X", *encrypt_group_message(key, 1, "g1", "raw quote")};
    for (const char* kind : {"group", "channel", "voice"}) {
        c.conversation_kind = kind;
        auto before_key = page;
        decrypt_conversation_page(c, before_key);
        EXPECT_EQ(before_key[0].body, "Unable to decrypt");
        EXPECT_EQ(before_key[1].body, empty);  // 36 bytes: left as it is
        EXPECT_EQ(before_key[2].reply_to->snippet, "Unable to decrypt");
    }
    store.keys["g1"] = {1, key};  // the store's epoch plays no part
    auto decrypted = page;
    decrypt_conversation_page(c, decrypted);
    EXPECT_EQ(decrypted[0].body, "hi");
    EXPECT_EQ(decrypted[0].att_key, "K");
    EXPECT_EQ(decrypted[2].reply_to->snippet, "raw quote");
    c.conversation_kind = "support";
    auto untouched = page;
    decrypt_conversation_page(c, untouched);
    EXPECT_EQ(untouched, page);
}

// Channels and voice rooms never fall back to plain text while their key is missing.
TEST_F(History, GroupSendsWaitForTheKey) {
    GroupKeyStore store;
    EXPECT_EQ(encrypt_group_payload(&store, "ch1", {.text = "hi"}, true).error(),
              "Encrypting… group key not ready yet. Wait a second or reopen the chat.");
    EXPECT_EQ(encrypt_group_payload(nullptr, "ch1", {.text = "hi"}, true).error(),
              "Encrypting… group key not ready yet. Wait a second or reopen the chat.");
    const Key32 key = random_array<32>();
    store.keys["ch1"] = {5, key};
    auto padded = encrypt_group_payload(&store, "ch1", {.text = "hi"}, true);
    ASSERT_TRUE(padded);
    EXPECT_EQ(decode_payload(*decrypt_group_message(key, "ch1", *padded))->v, 2);
    auto plain = encrypt_group_payload(&store, "ch1", {.text = "hi"}, false);
    EXPECT_EQ(decrypt_group_message(key, "ch1", *plain), R"({"text":"hi"})");
    EXPECT_EQ(base64_decode(*plain)->at(4), 5);  // the held epoch
}

TEST_F(History, UnlockingTheVaultLoadsTheKeyAndTheTrustRecords) {
    VerifiedPeerStore trust = VerifiedPeerStore::load(dir.path, alice.id);
    ASSERT_TRUE(trust.mark_verified(dir.path, bob.id, short_hash_hex(bob.keys.public_key)));
    auto unlocked = unlock_local_history_vault(dir.path, alice.id, context_of(alice, bob).load_identity);
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->own_public_key, alice.public_b64());
    EXPECT_EQ(unlocked->verified_peers, trust);
    auto failed = unlock_local_history_vault(dir.path, alice.id, [](std::string_view) -> std::expected<IdentityKeys, std::string> {
        return std::unexpected("the key file for secure links is damaged");
    });
    EXPECT_EQ(failed.error(), "the key file for secure links is damaged");
}

TEST(PayloadTextOrRaw, PayloadOrPlaintext) {
    api::Message m;
    m.att_key = "old";
    payload_text_or_raw(m, R"({"text":"t","att_nonce":"n","pad":"xx","v":2})");
    EXPECT_EQ(m.body, "t");
    EXPECT_EQ(m.att_key, std::nullopt);
    EXPECT_EQ(m.att_nonce, "n");
    payload_text_or_raw(m, "not a payload");
    EXPECT_EQ(m.body, "not a payload");
    EXPECT_EQ(m.att_nonce, std::nullopt);
}

}  // namespace
}  // namespace quorvane::crypto
