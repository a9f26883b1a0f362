// The long-lived list models: each new list is applied as a diff, checked by Qt's model tester.
#include "ui/window/list_model.hpp"

#include <functional>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "gui_app.hpp"
#include "records/member.hpp"
#include "ui/window/member_groups.hpp"
#include "ui/window/member_row_model.hpp"

namespace ui = quorvane::ui;
using quorvane::testing::gui_app;

namespace {

// Builds a row that varies only in id and title, the flags being fixed at false, so two rows made
// with the same arguments compare equal. Both texts are copied into a QString, which lets a caller
// pass the c_str() of a temporary.
ui::ConversationItem row(const char* id, const char* title = "t") {
    return {.id = QString::fromLatin1(id), .title = QString::fromLatin1(title), .selected = false, .is_support = false,
            .unread = false};
}

// Reads the ids through data() and Qt::UserRole, as a view would, not through rows(). For this
// item type that role is the id; for MessageItem the same number is the reactions.
std::vector<QString> ids(const ui::RowModel<ui::ConversationItem>& m) {
    std::vector<QString> out;
    for (int i = 0; i < m.rowCount(); ++i) out.push_back(m.data(m.index(i), Qt::UserRole).toString());
    return out;
}

// Spies on the five signals a list change can raise. Counting starts at construction, so the place
// where a test creates this object decides which changes are counted.
struct Counts {
    explicit Counts(QAbstractItemModel& m)
        : inserted(&m, &QAbstractItemModel::rowsInserted), removed(&m, &QAbstractItemModel::rowsRemoved),
          moved(&m, &QAbstractItemModel::rowsMoved), changed(&m, &QAbstractItemModel::dataChanged),
          reset(&m, &QAbstractItemModel::modelReset) {}
    QSignalSpy inserted, removed, moved, changed, reset;
};

}  // namespace

TEST(ListModel, DiffsEveryKindOfChangeWithoutAReset) {
    gui_app();
    ui::RowModel<ui::ConversationItem> model;
    // Attached before the first apply, so the row signals of every step are checked as they are
    // emitted. In Fatal mode an inconsistent signal ends the process at once instead of being
    // recorded as a failed expectation.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Counts counts(model);

    struct Step {
        std::vector<const char*> ids;
        const char* changed_id;  // a row whose title changes, or null
    };
    // The steps run on one model, so each list is diffed against the one before it and their order
    // matters. A changed title also falls back one step later: b is "new" in the second list and
    // "t" again in the third, which makes the third step a move together with a content change.
    const std::vector<Step> steps{
        {{"a", "b", "c"}, nullptr},
        {{"a", "b", "c"}, "b"},             // one row's content
        {{"c", "a", "b"}, nullptr},         // a move
        {{"x", "c", "b"}, nullptr},         // an insertion and a removal
        {{"b", "y", "x", "c", "z"}, "x"},   // all at once
        {{}, nullptr},
        {{"a", "a", "b"}, nullptr},         // equal keys pair up in order
        {{"b", "a", "a"}, nullptr},
    };
    for (const auto& step : steps) {
        std::vector<ui::ConversationItem> rows;
        // The null test has to come first, because a string_view cannot be built from a null
        // pointer. The string_view makes the comparison go by text and not by the address of the
        // literal.
        for (const char* id : step.ids) rows.push_back(row(id, step.changed_id && std::string_view(id) == step.changed_id ? "new" : "t"));
        model.apply(rows);
        std::vector<QString> want;
        for (const char* id : step.ids) want.push_back(QString::fromLatin1(id));
        // The same result is checked from both sides: what data() gives a view, and the whole rows
        // the model keeps.
        EXPECT_EQ(ids(model), want);
        EXPECT_EQ(model.rows(), rows);
    }
    // The steps include emptying the list and filling it again, so those too must arrive as
    // removals and insertions.
    EXPECT_EQ(counts.reset.count(), 0);
    // The final ids alone would not show whether a reordered row was moved or was removed and
    // inserted again, so the move signal is checked by itself.
    EXPECT_GT(counts.moved.count(), 0);
}

TEST(ListModel, OneChangedRowIsOneDataChanged) {
    gui_app();
    ui::RowModel<ui::ConversationItem> model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<ui::ConversationItem> rows;
    for (int i = 0; i < 50; ++i) rows.push_back(row(std::to_string(i).c_str()));
    model.apply(rows);
    // Created after the first apply so that the insertion of the 50 rows is not counted.
    Counts counts(model);
    model.apply(rows);  // the same rows: nothing at all
    EXPECT_EQ(counts.changed.count(), 0);
    rows[17].unread = true;
    model.apply(rows);
    // An ASSERT, because the next line reads the first recorded signal and needs it to exist.
    ASSERT_EQ(counts.changed.count(), 1);
    // The outer at(0) picks the emission, the inner one its first argument, the top left index of
    // the changed range.
    EXPECT_EQ(counts.changed.at(0).at(0).value<QModelIndex>().row(), 17);
    EXPECT_EQ(counts.inserted.count() + counts.removed.count() + counts.moved.count() + counts.reset.count(), 0);
}

TEST(ListModel, StringListsAndRoles) {
    gui_app();
    ui::StringListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The value "x" appears twice on purpose of the check below: equal texts must stay two rows,
    // giving three in all.
    model.apply({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.roleNames().value(Qt::UserRole), "text");
    // Shrinks three rows to one, with the tester still watching the removal.
    model.apply({QStringLiteral("x")});
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole).toString(), "x");

    ui::RowModel<ui::MessageItem> messages;
    ui::MessageItem m;
    m.id = QStringLiteral("m1");
    // A nested list inside an item: data() must hand it out as a QVariantList of maps keyed by
    // field name, which is what the checks below unpack.
    m.reactions = {{.emoji = QStringLiteral("👍"), .count = 2, .reacted = true}};
    messages.apply({m});
    const auto roles = messages.roleNames();
    EXPECT_EQ(roles.value(Qt::UserRole), "reactions");
    // Pins the number of roles of a message row, so adding or removing a field of MessageItem
    // means changing this number too.
    EXPECT_EQ(roles.size(), 35);
    const auto reactions = messages.data(messages.index(0), Qt::UserRole).toList();
    ASSERT_EQ(reactions.size(), 1);
    EXPECT_EQ(reactions[0].toMap().value("count").toInt(), 2);
    // With 35 roles, an offset of 99 belongs to none of them, and an unknown role must give an
    // invalid QVariant.
    EXPECT_FALSE(messages.data(messages.index(0), Qt::UserRole + 99).isValid());
}

namespace {

// Sets the four fields the group tests depend on and leaves the rest at their defaults, so members
// made with equal arguments are equal rows.
ui::MemberItem member(const char* id, const char* name, bool online, bool bot = false) {
    ui::MemberItem m;
    m.id = QString::fromLatin1(id);
    m.name = QString::fromLatin1(name);
    m.online = online;
    m.is_bot = bot;
    return m;
}

// Reads one role down the combined list as text, through the index and data() of the groups model
// and not through its three sources.
std::vector<QString> column(const ui::MemberGroups& g, int role) {
    std::vector<QString> out;
    for (int i = 0; i < g.rowCount(); ++i) out.push_back(g.data(g.index(i, 0), role).toString());
    return out;
}

}  // namespace

// The member column's one list over the three groups: each group's rows in its place, with the
// group named; a first list is one insertion, and a member that changes or moves touches its own
// rows alone, never the whole list.
TEST(ListModel, TheMemberGroupsFollowTheirModelsRowByRow) {
    gui_app();
    ui::RowModel<ui::MemberItem> online, offline, bots;
    ui::MemberGroups groups;
    QAbstractItemModelTester tester(&groups, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The sources are set with offline first, yet the checks below expect online, offline, bots: a
    // group's place follows from which setter was used, not from the order of the calls.
    groups.set_offline(&offline);
    groups.set_online(&online);
    groups.set_bots(&bots);
    const auto roles = groups.roleNames();
    const int name_role = roles.key("name");
    ASSERT_EQ(roles.value(ui::MemberGroups::group_role), "group");
    // QHash::key() gives 0 for a name it does not find, and 0 is Qt::DisplayRole. This bound
    // therefore catches a missing "name" role before it is used for reading.
    ASSERT_GE(name_role, Qt::UserRole);

    std::vector<ui::MemberItem> many;
    for (int i = 0; i < 1000; ++i) many.push_back(member(std::to_string(i).c_str(), "Member", false));
    Counts counts(groups);
    // Offline is filled first, so the two online rows must then be inserted above a thousand
    // existing ones. The result is online at rows 0 and 1, offline at 2 to 1001 and the bot at
    // 1002.
    offline.apply(many);
    online.apply({member("a", "Ann", true), member("b", "Ben", true)});
    bots.apply({member("r", "Rob", false, true)});
    ASSERT_EQ(groups.rowCount(), 1003);
    EXPECT_EQ(counts.inserted.count(), 3);  // one per group, whatever its length
    EXPECT_EQ(groups.data(groups.index(0, 0), name_role).toString(), "Ann");
    EXPECT_EQ(groups.data(groups.index(0, 0), ui::MemberGroups::group_role).toString(), "online");
    EXPECT_EQ(groups.data(groups.index(2, 0), ui::MemberGroups::group_role).toString(), "offline");
    EXPECT_EQ(groups.data(groups.index(1002, 0), ui::MemberGroups::group_role).toString(), "bots");
    EXPECT_EQ(groups.data(groups.index(1002, 0), name_role).toString(), "Rob");

    struct Step {
        const char* what;
        // Runs the change when the loop reaches the step. The lambdas hold references to the
        // locals of this test, which outlive the loop.
        std::function<void()> change;
        int inserted, removed, changed;
        std::vector<QString> first_three;  // the names at the top of the column afterwards
    };
    auto renamed = many;
    renamed[500].name = QStringLiteral("Renamed");
    auto with_ben = renamed;
    with_ben.insert(with_ben.begin(), member("b", "Ben", false));
    const std::vector<Step> steps{
        {"one offline member renamed", [&] { offline.apply(renamed); }, 0, 0, 1, {"Ann", "Ben", "Member"}},
        {"Ben goes offline", [&] {
             // Ben leaves one source model and enters another in two separate calls, so the groups
             // see a removal and an insertion, not a move. Offline begins right after online, so
             // he is second from the top before and after.
             online.apply({member("a", "Ann", true)});
             offline.apply(with_ben);
         }, 1, 1, 0, {"Ann", "Ben", "Member"}},
        {"the same lists again", [&] {
             online.apply({member("a", "Ann", true)});
             offline.apply(with_ben);
         }, 0, 0, 0, {"Ann", "Ben", "Member"}},
        {"Ann goes offline too, the online group is empty", [&] {
             // Once online is empty it takes up no rows and offline starts at row 0, so Ann at the
             // head of the offline list is still first in the column.
             auto all = with_ben;
             all.insert(all.begin(), member("a", "Ann", false));
             online.apply({});
             offline.apply(all);
         }, 1, 1, 0, {"Ann", "Ben", "Member"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        // New spies for each step, so the expected numbers are per step, while the models carry
        // their contents over to the next one.
        Counts c(groups);
        step.change();
        EXPECT_EQ(c.inserted.count(), step.inserted);
        EXPECT_EQ(c.removed.count(), step.removed);
        EXPECT_EQ(c.changed.count(), step.changed);
        EXPECT_EQ(c.reset.count() + c.moved.count(), 0);
        const auto names = column(groups, name_role);
        EXPECT_EQ(std::vector<QString>(names.begin(), names.begin() + 3), step.first_three);
    }
    // The rename named the one role it changed, so a row's other bindings stay as they are.
    Counts c(groups);
    // Rebuilds the offline list of the last step with one name changed. In with_ben, index 0 is
    // Ben and index 1 the first plain member; putting Ann in front makes that member index 2, and
    // with online empty this is also row 2 of the groups.
    renamed = with_ben;
    renamed[1].name = QStringLiteral("Again");
    renamed.insert(renamed.begin(), member("a", "Ann", false));
    offline.apply(renamed);
    ASSERT_EQ(c.changed.count(), 1);
    EXPECT_EQ(c.changed.at(0).at(0).value<QModelIndex>().row(), 2);
    // The third argument of dataChanged is the list of changed roles. An empty list would mean
    // that any role may have changed.
    EXPECT_EQ(c.changed.at(0).at(2).value<QList<int>>(), QList<int>{name_role});
    EXPECT_EQ(column(groups, ui::MemberGroups::group_role).front(), "offline");
}

namespace {

// Gives every member its own id and picture address from the number i, so one picture can be
// matched to exactly one row.
quorvane::api::Member list_member(int i, const std::string& name) {
    quorvane::api::Member m;
    m.user_id = "u" + std::to_string(i);
    m.display_name = name;
    m.avatar_image_url = "http://x/avatar-" + std::to_string(i) + ".png";
    return m;
}

//! The values of `role` of every row, as a view reads them.
std::vector<QString> values(const QAbstractItemModel& m, const char* role) {
    // Looks the role up by name, so the tests do not depend on role numbers.
    const int r = m.roleNames().key(role);
    std::vector<QString> out;
    for (int i = 0; i < m.rowCount(); ++i) out.push_back(m.data(m.index(i, 0), r).toString());
    return out;
}

}  // namespace

// The member rows are made from the shared list when asked for: a first list of a thousand is one
// insertion, and each later list touches only the rows whose shown values changed, naming the
// roles that did; a picture arriving changes its rows' picture alone. What a view reads and what
// `rows()` gives agree at every step.
TEST(ListModel, MemberRowsFollowTheirListRowByRow) {
    gui_app();
    namespace api = quorvane::api;
    using Model = ui::MemberRowModel;
    Model model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto roles = model.roleNames();
    const auto role = [&](const char* name) { return roles.key(name); };

    std::vector<api::Member> first;
    for (int i = 0; i < 1000; ++i) first.push_back(list_member(i, "Member " + std::to_string(i)));
    // Makes one place per member, in list order. A place keeps a pointer into the list, so the
    // list must outlive the places. With online at -1 no index matches and nobody is shown online.
    const auto everyone = [](const std::vector<api::Member>& list, int online = -1) {
        std::vector<Model::Place> places;
        for (std::size_t i = 0; i < list.size(); ++i)
            places.push_back({.member = &list[i], .online = static_cast<int>(i) == online});
        return places;
    };
    const auto no_pictures = std::make_shared<const ui::MemberPictures>();
    // Each list is made from the one before with a single kind of difference, so every step has
    // one expected effect.
    auto renamed = first;
    renamed[500].display_name = "Renamed";
    auto seen = renamed;
    for (auto& m : seen) m.last_seen_at = 1234;
    auto joined = seen;
    joined.insert(joined.begin(), list_member(5000, "Aaron"));
    auto left = joined;
    // Aaron at index 0 pushes everyone down by one, so "Member 10" is at index 11. After the
    // removal the two shifts cancel out for later members: "Member 20" is at row 20 again, where
    // the picture step expects its change.
    left.erase(left.begin() + 11);  // "Member 10"
    const auto pictures = std::make_shared<const ui::MemberPictures>(
        ui::MemberPictures{{"http://x/avatar-20.png", QStringLiteral("image://quorvane/p20?v=1")}});

    struct Step {
        const char* what;
        const std::vector<api::Member>* list;
        int online;  // the place shown online, or -1
        std::shared_ptr<const ui::MemberPictures> pictures;
        int inserted, removed, changed;
        int changed_row;              // the row of the one change, or -1
        QList<int> changed_roles;
    };
    // Renaming changes two roles, since the initial goes from M to R along with the name. The
    // expected roles are compared as a list, so their order counts as well.
    const std::vector<Step> steps{
        {"the first list", &first, -1, no_pictures, 1, 0, 0, -1, {}},
        {"the same list again, another copy", &first, -1, no_pictures, 0, 0, 0, -1, {}},
        {"one member renamed", &renamed, -1, no_pictures, 0, 0, 1, 500, {role("name"), role("initial")}},
        {"every member's time, which the rows do not show", &seen, -1, no_pictures, 0, 0, 0, -1, {}},
        {"a member joins at the top", &joined, -1, no_pictures, 1, 0, 0, -1, {}},
        {"a member leaves", &left, -1, no_pictures, 0, 1, 0, -1, {}},
        {"a picture arrives", &left, -1, pictures, 0, 0, 1, 20, {role("avatar")}},
        {"a member shows online", &left, 3, pictures, 0, 0, 1, 3, {role("online")}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        Counts c(model);
        // A new copy for each step, so the addresses differ even when the contents do not, and
        // unchanged rows must be recognised by value. The places below point into this same copy,
        // which is handed to the model together with them.
        auto list = std::make_shared<const std::vector<api::Member>>(*step.list);
        model.show(list, everyone(*list, step.online), step.pictures);
        EXPECT_EQ(c.inserted.count(), step.inserted);
        EXPECT_EQ(c.removed.count(), step.removed);
        EXPECT_EQ(c.changed.count(), step.changed);
        EXPECT_EQ(c.moved.count() + c.reset.count(), 0);
        // The count is tested again because a failed EXPECT above does not stop the test, and
        // at(0) needs a recorded signal.
        if (step.changed_row >= 0 && c.changed.count() == 1) {
            EXPECT_EQ(c.changed.at(0).at(0).value<QModelIndex>().row(), step.changed_row);
            EXPECT_EQ(c.changed.at(0).at(2).value<QList<int>>(), step.changed_roles);
        }
        std::vector<QString> names;
        for (const auto& m : *list) names.push_back(QString::fromStdString(m.display_name));
        EXPECT_EQ(values(model, "name"), names);
        ASSERT_EQ(model.rows().size(), list->size());
        // Names are compared in full above; the whole rows are sampled, at 0, 97, 194 and so on.
        for (std::size_t i = 0; i < list->size(); i += 97) {
            EXPECT_EQ(model.rows()[i].name, names[i]);
            EXPECT_EQ(model.rows()[i].id, QString::fromStdString((*list)[i].user_id));
        }
    }
    EXPECT_EQ(values(model, "avatar")[20], "image://quorvane/p20?v=1");
    EXPECT_EQ(values(model, "avatar")[21], "");
    EXPECT_EQ(model.rows()[20].avatar, "image://quorvane/p20?v=1");
    EXPECT_TRUE(model.data(model.index(3), role("online")).toBool());

    // A row taken out and one put in keep the rows read whole in step with the view's.
    (void)model.rows();
    model.remove_row(0);
    // Taking out row 0 removes Aaron from the rows but not from the shared list, whose front is
    // still his entry. He comes back at row 5, now online, and "Member 0" has become the first
    // row.
    model.insert_row(5, {.member = &model.list()->front(), .online = true});
    EXPECT_EQ(values(model, "name")[5], "Aaron");
    ASSERT_EQ(model.rows().size(), static_cast<std::size_t>(model.rowCount()));
    EXPECT_EQ(model.rows()[5].name, "Aaron");
    EXPECT_TRUE(model.rows()[5].online);
    EXPECT_EQ(model.rows()[0].name, "Member 0");

    Counts c(model);
    model.clear();
    // All the rows must go in one removal, whatever their number.
    EXPECT_EQ(c.removed.count(), 1);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.rows().empty());
}
