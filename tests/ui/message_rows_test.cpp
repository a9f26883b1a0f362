#include "ui/rows/message_rows.hpp"

#include <gtest/gtest.h>

namespace ui = quorvane::ui;
namespace api = quorvane::api;

namespace {

constexpr std::int64_t day_ms = 86'400'000;
constexpr std::int64_t rows_now = 1'700'000'000'000;  // a Tuesday, 22:13 UTC

api::Message stored_message(std::string id, std::string author, std::int64_t at, std::string body = "hi") {
    api::Message m;
    m.id = std::move(id);
    m.author_id = std::move(author);
    m.author_name = "Anna";
    m.body = std::move(body);
    m.kind = "text";
    m.sent_at = at;
    return m;
}

ui::MessageViewer viewer(bool staff = false, std::string kind = "group") {
    return {.user_id = "me", .username = "meuser", .display_name = "Mia", .staff = staff, .conversation_kind = kind,
            .menu_id = std::nullopt};
}

}  // namespace

TEST(MessageRows, DaySeparatorsCallsAndGrouping) {
    const std::vector<api::Message> stored{
        stored_message("1", "a", rows_now - day_ms - 1000), stored_message("2", "a", rows_now - 5000), stored_message("3", "a", rows_now - 4000),
        [] {
            auto c = stored_message("4", "a", rows_now - 3000, "call ended");
            c.kind = "call";
            return c;
        }(),
        stored_message("5", "a", rows_now - 2000)};
    const auto rows = ui::build_message_items(stored, {}, viewer(), rows_now);
    std::vector<QString> ids;
    for (const auto& r : rows) ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<QString>{"date-sep-1", "1", "date-sep-2", "2", "3", "4", "5"}));
    EXPECT_EQ(rows[0].body, "Yesterday");
    EXPECT_TRUE(rows[0].is_system);
    EXPECT_EQ(rows[2].body, "Today");
    EXPECT_FALSE(rows[3].grouped);  // first after a separator
    EXPECT_TRUE(rows[4].grouped);
    EXPECT_TRUE(rows[5].is_system);
    EXPECT_EQ(rows[5].body, "call ended");
    EXPECT_FALSE(rows[6].grouped);  // the call broke the run
}

TEST(MessageRows, DeletedMessagesByViewer) {
    auto gone = stored_message("1", "other", rows_now, "secret");
    gone.deleted = true;
    gone.reactions = {{"👍", 1, false}};
    // Anyone else sees the placeholder alone, with nothing left to act on.
    const auto plain = ui::build_message_items(std::vector{gone}, {}, viewer(false), rows_now)[1];
    EXPECT_EQ(plain.body, "(deleted)");
    EXPECT_TRUE(plain.deleted);
    EXPECT_FALSE(plain.can_delete || plain.can_edit || plain.can_react || plain.can_purge || plain.can_report);
    EXPECT_TRUE(plain.ping.isEmpty());
    EXPECT_TRUE(plain.reactions.isEmpty());
    // Its author sees the text the backend kept; it keeps none, so the same placeholder.
    auto own = gone;
    own.author_id = "me";
    EXPECT_EQ(ui::build_message_items(std::vector{own}, {}, viewer(false), rows_now)[1].body, "secret (deleted)");
    own.body.clear();
    const auto own_row = ui::build_message_items(std::vector{own}, {}, viewer(false), rows_now)[1];
    EXPECT_EQ(own_row.body, plain.body);
    EXPECT_TRUE(own_row.deleted);

    const auto staff = ui::build_message_items(std::vector{gone}, {}, viewer(true), rows_now)[1];
    EXPECT_EQ(staff.body, "secret (deleted)");
    EXPECT_TRUE(staff.deleted && staff.can_purge);
    EXPECT_FALSE(staff.can_report);
    EXPECT_TRUE(staff.reactions.isEmpty());
    gone.body.clear();
    EXPECT_EQ(ui::build_message_items(std::vector{gone}, {}, viewer(true), rows_now)[1].body, "(deleted)");
}

// In a direct conversation a row says so when its message did not come through the
// conversation's encryption; a group, a channel, a deleted message and a call notice never do.
TEST(MessageRows, ADirectMessageOutsideItsEncryptionIsMarked) {
    auto sealed = stored_message("1", "peer", rows_now - 3000, "through the link");
    sealed.sealed = true;
    auto flagged = stored_message("2", "peer", rows_now - 2000, "flagged only");
    flagged.encrypted = true;
    auto gone = stored_message("3", "peer", rows_now - 1500);
    gone.deleted = true;
    auto call = stored_message("4", "peer", rows_now - 1000, "Call ended");
    call.kind = "call";
    const std::vector<api::Message> stored{sealed, flagged, gone, call, stored_message("5", "peer", rows_now)};
    const struct {
        const char* kind;
        std::vector<bool> marked;  // the rows after the day separator
    } cases[] = {{"direct", {false, true, false, false, true}}, {"group", {false, false, false, false, false}},
                 {"channel", {false, false, false, false, false}}};
    for (const auto& c : cases) {
        const auto rows = ui::build_message_items(stored, {}, viewer(false, c.kind), rows_now);
        std::vector<bool> marked;
        for (std::size_t i = 1; i < rows.size(); ++i) marked.push_back(rows[i].unsealed);
        EXPECT_EQ(marked, c.marked) << c.kind;
    }
}

// A sealed body that could not be opened says why, by the reason decryption gave: the text kept
// in the message is not what decides.
TEST(MessageRows, AnUnopenedBodySaysWhyItWasNotOpened) {
    using U = api::Unopened;
    std::vector<api::Message> stored;
    for (const auto why : {U::No, U::Unreadable, U::ForOtherComputer}) {
        auto m = stored_message(std::to_string(stored.size()), "peer", rows_now - 3000 + static_cast<std::int64_t>(stored.size()),
                                "Unable to decrypt");
        m.sealed = true;
        m.unopened = why;
        stored.push_back(std::move(m));
    }
    const auto rows = ui::build_message_items(stored, {}, viewer(false, "direct"), rows_now);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].body, "Unable to decrypt");  // a message that says these very words
    EXPECT_EQ(rows[2].body, "Unable to decrypt");
    EXPECT_EQ(rows[3].body, "Written for this account's other computer");
}

TEST(MessageRows, VoiceNotesMentionsAndTimes) {
    auto voice = stored_message("1", "a", rows_now, std::string(ui::voice_note_marker));
    auto marker_only = voice;
    voice.attachment_url = "blob";
    const auto rows = ui::build_message_items(std::vector{voice, marker_only}, {}, viewer(), rows_now);
    EXPECT_TRUE(rows[1].voice_note);
    EXPECT_TRUE(rows[1].body.isEmpty());
    EXPECT_FALSE(rows[1].image_loading);
    EXPECT_FALSE(rows[2].voice_note);
    EXPECT_EQ(rows[2].body.toStdString(), std::string(ui::voice_note_marker));

    const auto everyone = stored_message("2", "a", rows_now, "@everyone look");
    EXPECT_FALSE(ui::build_message_items(std::vector{everyone}, {}, viewer(false, "direct"), rows_now)[1].mentions_everyone);
    const auto group = ui::build_message_items(std::vector{everyone}, {}, viewer(false, "group"), rows_now)[1];
    EXPECT_TRUE(group.mentions_everyone);
    EXPECT_FALSE(group.mentions_me);
    EXPECT_EQ(group.ping, "pinged just now");

    auto spaces = viewer();
    spaces.display_name = "   ";
    EXPECT_TRUE(ui::build_message_items(std::vector{stored_message("3", "a", rows_now, "hey @meuser")}, {}, spaces, rows_now)[1].mentions_me);
    EXPECT_FALSE(ui::build_message_items(std::vector{stored_message("3", "a", rows_now, "hey @   ")}, {}, spaces, rows_now)[1].mentions_me);

    auto edited = stored_message("4", "me", 1'700'057'100'000);  // 14:05 UTC
    edited.edited = true;
    const auto mine = ui::build_message_items(std::vector{edited}, {}, viewer(), rows_now)[1];
    EXPECT_EQ(mine.time, "14:05 (edited)");
    EXPECT_TRUE(mine.mine && mine.can_edit && !mine.can_report);
}

TEST(MessageRows, LiveMessagesFollowAndImageRequests) {
    const auto rows = ui::build_message_items(std::vector{stored_message("1", "a", rows_now)}, std::vector{stored_message("L", "a", rows_now)}, viewer(), rows_now);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].id, "L");
    EXPECT_TRUE(rows[2].grouped);

    auto m = stored_message("1", "a", rows_now);
    m.attachment_url = "att";
    m.att_key = "k";
    m.author_avatar_image_url = "av";
    const auto requests = ui::message_image_requests(std::vector{m, stored_message("2", "b", rows_now)});
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0], (ui::ImageRequest{"att", "k", std::nullopt}));
    EXPECT_EQ(requests[1], (ui::ImageRequest{"av", std::nullopt, std::nullopt}));
    EXPECT_EQ(requests[2].url, "");
}

// A message that came over the link and whose stored copy never arrived stays live; the messages
// stored after it go below it, not above, in the fresh build and in the cache alike.
TEST(MessageRows, ALiveMessageOlderThanStoredOnesShowsInItsPlace) {
    const std::vector stored{stored_message("1", "a", rows_now - 3'000), stored_message("3", "b", rows_now - 1'000)};
    const std::vector live{stored_message("L", "a", rows_now - 2'000), stored_message("M", "a", rows_now)};
    const auto ids = [](const std::vector<ui::MessageItem>& rows) {
        std::vector<std::string> out;
        for (const auto& r : rows)
            if (!r.id.startsWith(QStringLiteral("date-sep"))) out.push_back(r.id.toStdString());
        return out;
    };
    const auto fresh = ui::build_message_items(stored, live, viewer(), rows_now);
    EXPECT_EQ(ids(fresh), (std::vector<std::string>{"1", "L", "3", "M"}));
    std::vector<ui::MessagePtr> shared;
    for (const auto& m : stored) shared.push_back(std::make_shared<const api::Message>(m));
    ui::MessageRowCache cache;
    const auto list = std::make_shared<const std::vector<ui::MessagePtr>>(shared);
    EXPECT_EQ(cache.build(list, live, viewer(), rows_now).rows, fresh);
    // Once its copy is stored the live one goes, and the cache builds from the stored ones again.
    EXPECT_EQ(cache.build(list, {}, viewer(), rows_now).rows, ui::build_message_items(stored, {}, viewer(), rows_now));
}

// Kept rows must be the rows a fresh build gives, whatever changed between two builds.
TEST(MessageRows, TheRowCacheBuildsWhatAFreshBuildBuilds) {
    std::vector<api::Message> messages;
    for (int i = 0; i < 12; ++i) messages.push_back(stored_message("m" + std::to_string(i), i % 3 ? "a" : "b", rows_now - (12 - i) * 3'600'000, i == 5 ? "@Mia hi" : "hi"));
    messages[10].kind = "call";  // a kept call notice still ends its author's run
    std::vector<ui::MessagePtr> shared;
    for (const auto& m : messages) shared.push_back(std::make_shared<const api::Message>(m));
    ui::MessageRowCache cache;
    const auto check = [&](bool same_layout) {
        std::vector<api::Message> plain;
        for (const auto& p : shared) plain.push_back(*p);
        const auto result = cache.build(std::make_shared<const std::vector<ui::MessagePtr>>(shared), {}, viewer(), rows_now);
        EXPECT_EQ(result.rows, ui::build_message_items(plain, {}, viewer(), rows_now));
        EXPECT_EQ(result.same_layout, same_layout);
        return result.touched;
    };
    check(false);
    EXPECT_TRUE(check(true).empty());  // nothing changed, nothing touched
    auto changed = *shared[7];
    changed.reactions = {{"👍", 3, true}};
    shared[7] = std::make_shared<const api::Message>(changed);
    EXPECT_EQ(check(true).size(), 1u);
    auto other_author = *shared[8];
    other_author.author_id = "zz";  // the next message loses its grouping too
    shared[8] = std::make_shared<const api::Message>(other_author);
    check(true);
    shared.erase(shared.begin() + 2);
    check(false);
    shared.push_back(std::make_shared<const api::Message>(stored_message("new", "a", rows_now)));
    check(false);
}

// A kept row that pings the viewer shows its age afresh at each build; the other kept rows are
// left as they were, and only the pinging one is touched.
TEST(MessageRows, AKeptPingShowsItsAgeAtEachBuild) {
    std::vector<ui::MessagePtr> shared;
    for (int i = 0; i < 6; ++i)
        shared.push_back(std::make_shared<const api::Message>(
            stored_message("m" + std::to_string(i), "a", rows_now - 60'000, i == 3 ? "@Mia look" : "hi")));
    const auto list = std::make_shared<const std::vector<ui::MessagePtr>>(shared);
    std::vector<api::Message> plain;
    for (const auto& p : shared) plain.push_back(*p);
    ui::MessageRowCache cache;
    cache.build(list, {}, viewer(), rows_now);
    for (const std::int64_t later : {rows_now + 10 * 60'000, rows_now + 45 * 60'000}) {
        const auto result = cache.build(list, {}, viewer(), later);
        EXPECT_EQ(result.rows, ui::build_message_items(plain, {}, viewer(), later));
        ASSERT_TRUE(result.same_layout);
        ASSERT_EQ(result.touched.size(), 1u);
        EXPECT_EQ(result.rows[result.touched[0]].id, "m3");
    }
    // The same age again changes nothing.
    EXPECT_TRUE(cache.build(list, {}, viewer(), rows_now + 45 * 60'000).touched.empty());
}
