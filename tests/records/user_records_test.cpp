/*
 * Checks how backend replies and REST JSON become typed user records. The decode functions take a
 * BackendReply and give either a record or an error text, filling absent or unusable fields with
 * defaults. The REST readers instead reshape raw JSON into a backend object with camelCase keys,
 * which the same account decoder can then read. Some cases chain the two steps, so key names and
 * defaults have to agree on both sides.
 */
#include "records/user_records.hpp"
#include "records/value/json_readers.hpp"

#include <gtest/gtest.h>

#include "records/rest_values.hpp"

using namespace quorvane::api;
using quorvane::testing::files_base;
using nlohmann::json;

namespace {

std::string text_of(const BackendValue& obj, std::string_view key) {
    const auto* v = obj.find(key);
    return v && v->as_string() ? *v->as_string() : "<none>";
}
}  // namespace

// Roles match exactly: "Admin" and " admin" fall back to "user" because neither case nor spaces
// are normalised. Null and numeric roles fall back too instead of failing the decode. Both flags
// follow from the resulting role: a moderator is staff but not admin, while owner and admin are
// both.
TEST(AccountRecords, RoleAndDerivedFlags) {
    struct Case {
        BackendValue role;
        const char* want;
        bool admin, staff;
    } cases[] = {
        {"Admin", "user", false, false},   {"moderator", "moderator", false, true},
        {"owner", "owner", true, true},    {"admin", "admin", true, true},
        {" admin", "user", false, false},  {nullptr, "user", false, false},
        {1, "user", false, false},
    };
    for (const auto& c : cases) {
        auto s = decode_auth_session(BackendReply::ok(BackendObject{{"role", c.role}}));
        ASSERT_TRUE(s) << debug_string(c.role);
        EXPECT_EQ(s->role, c.want);
        EXPECT_EQ(s->is_admin, c.admin) << c.want;
        EXPECT_EQ(s->is_staff, c.staff) << c.want;
    }
}

TEST(AccountRecords, DefaultsAndLenientFlags) {
    auto empty = decode_own_user(BackendReply::ok(BackendObject{}));
    // ASSERT stops the test here, since the lines below dereference the result.
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, OwnUser{});
    EXPECT_EQ(empty->friend_request_privacy, "everyone");
    EXPECT_EQ(empty->presence_status, "online");
    EXPECT_TRUE(empty->store_chat_history);
    EXPECT_FALSE(empty->hide_online_status);

    // Texts that are empty or of the wrong type take their defaults, whereas a flag that is
    // present but not a boolean reads as true: "no" makes email_verified true. Only absence brings
    // in a flag's default, as the empty object above shows for hide_online_status.
    auto s = decode_auth_session(BackendReply::ok(BackendObject{
        {"token", "tok"},
        {"friendRequestPrivacy", ""},
        {"presenceStatus", 3},
        {"hideOnlineStatus", nullptr},
        {"storeChatHistory", false},
        {"emailVerified", "no"},
        {"discoverable", false},
        {"userId", "u1"},
    }));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->token, "tok");
    EXPECT_EQ(s->user_id, "u1");
    EXPECT_EQ(s->friend_request_privacy, "everyone");
    EXPECT_EQ(s->presence_status, "online");
    EXPECT_TRUE(s->hide_online_status);  // Null under the lenient rule
    EXPECT_TRUE(s->email_verified);
    EXPECT_FALSE(s->store_chat_history);
    EXPECT_FALSE(s->discoverable);
}

TEST(AccountRecords, ReplyErrors) {
    const auto raw = "Uncaught Error: Wrong password\n    at x";
    EXPECT_EQ(decode_auth_session(BackendReply::error_message(raw)).error(), "Wrong password");
    EXPECT_EQ(decode_own_user(BackendReply::error_message(raw)).error(), "Wrong password");
    // The account decoders strip the "Uncaught Error:" prefix and the stack line, but the profile
    // decoder hands the message on unchanged. Error data that is no text appears in its debug
    // form.
    EXPECT_EQ(decode_user_profile(BackendReply::error_message(raw)).error(), raw);
    EXPECT_EQ(decode_user_profile(BackendReply::error_data(BackendValue{1})).error(), "Int64(1)");
    // A successful reply still fails to decode when its payload is not an object, here an array
    // and a text.
    for (auto reply : {BackendReply::ok(BackendArray{}), BackendReply::ok("x")}) {
        EXPECT_EQ(decode_auth_session(reply).error(), "Unexpected server response");
        EXPECT_EQ(decode_own_user(reply).error(), "Unexpected server response");
        EXPECT_EQ(decode_user_profile(reply).error(), "Unexpected server response");
    }
}

TEST(ProfileRecords, Fields) {
    auto p = decode_user_profile(BackendReply::ok(BackendObject{
        {"lastSeenAt", 1700000000123.9},
        {"presence", ""},
        {"mutualServers", BackendArray{"s1", 2, "s2"}},
        {"isFriend", "yes"},
        {"favorite", false},
    }));
    ASSERT_TRUE(p);
    // The fraction is cut off, not rounded: .9 would otherwise give 1700000000124.
    EXPECT_EQ(p->last_seen_at, 1700000000123);
    EXPECT_EQ(p->presence, "offline");
    // The number 2 is dropped from the list without failing the profile or shifting the order of
    // the texts around it.
    EXPECT_EQ(p->mutual_servers, (std::vector<std::string>{"s1", "s2"}));
    EXPECT_TRUE(p->is_friend);
    EXPECT_FALSE(p->favorite);
    EXPECT_FALSE(p->is_staff);

    EXPECT_EQ(decode_user_profile(BackendReply::ok(BackendObject{})), UserProfile{});
    // Takes the object itself, not a reply. The numeric displayName becomes an empty text and the
    // unknown key is ignored.
    EXPECT_EQ(decode_user_brief({{"userId", "u"}, {"displayName", 5}, {"extra", "x"}}), (UserBrief{"u", ""}));
}

// A storage key wins over a ready URL and is joined to the files base, as k1 shows. Empty texts
// count as absent, so the search moves on to the next spelling.
TEST(RestUser, AvatarUrlAndFlags) {
    struct Case {
        const char* body;
        const char* avatar;
    } cases[] = {
        {R"({"avatar_storage_key": "", "avatarKey": "k9"})", "https://b.test/files/k9"},
        {R"({"avatar_url": "https://cdn/x.png", "avatar_key": ""})", "https://cdn/x.png"},
        {R"({"avatarStorageKey": "k1", "avatar_url": "https://cdn/x.png"})", "https://b.test/files/k1"},
        {R"({"avatar_url": "", "avatarImageUrl": "u"})", "u"},
        {R"({})", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_of(read_rest_user(files_base, json::parse(c.body), std::nullopt), "avatarImageUrl"), c.avatar)
            << c.body;

    auto u = read_rest_user(files_base, json::parse(R"({"id": 7, "role": "Admin", "store_chat_history": "no",
        "discoverable": false, "email_verified": 1})"), "tok");
    // A numeric id is not converted to text; the key stays, holding an empty string.
    EXPECT_EQ(text_of(u, "userId"), "");
    // The reader passes the role through as sent; narrowing to known roles happens in the decoder.
    EXPECT_EQ(text_of(u, "role"), "Admin");
    EXPECT_EQ(text_of(u, "token"), "tok");
    // Here a flag that is not a boolean takes its default, unlike in the decoders: "no" gives true
    // for storeChatHistory and 1 gives false for emailVerified.
    EXPECT_EQ(*u.find("storeChatHistory"), BackendValue{true});
    EXPECT_EQ(*u.find("discoverable"), BackendValue{false});
    EXPECT_EQ(*u.find("emailVerified"), BackendValue{false});

    // The key the account publishes: the account's decoder reads it, so a client sees whether
    // another computer of the account published its own since.
    const auto keyed = read_rest_user(files_base, json::parse(R"({"id": "u1", "public_key": "k="})"), std::nullopt);
    EXPECT_EQ(text_of(keyed, "publicKey"), "k=");
    EXPECT_EQ(decode_own_user(BackendReply::ok(keyed))->public_key, "k=");

    // Not an object: every key at its default, no token key without a token; the account decoder
    // then reads the same defaults as from an empty object.
    auto d = read_rest_user(files_base, json(nullptr), std::nullopt);
    // A key added to the reader's output changes this count, which excludes the optional token.
    EXPECT_EQ(d.as_object()->size(), 17u);
    EXPECT_EQ(d.find("token"), nullptr);
    auto own = decode_own_user(BackendReply::ok(d));
    ASSERT_TRUE(own);
    EXPECT_EQ(*own, OwnUser{});
}

TEST(RestUser, SearchRow) {
    auto row = reshape_profile(files_base, json::parse(R"({"id": 5, "user_id": "u2", "userId": "u3",
        "avatar_storage_key": "k", "username": "ann"})"));
    // The numeric id is passed over and user_id is taken before userId.
    EXPECT_EQ(text_of(row, "userId"), "u2");
    EXPECT_EQ(text_of(row, "username"), "ann");
    EXPECT_EQ(text_of(row, "avatarImageUrl"), "https://b.test/files/k");
    // An empty id is still a text, so it ends the search and user_id is not consulted.
    EXPECT_EQ(text_of(reshape_profile(files_base, json::parse(R"({"id": "", "user_id": "u2"})")), "userId"), "");
    // Search rows do not take the avatarKey spelling that read_rest_user accepts.
    EXPECT_EQ(text_of(reshape_profile(files_base, json::parse(R"({"avatarKey": "k"})")), "avatarImageUrl"), "");
}
