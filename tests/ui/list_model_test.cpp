// The long-lived list models: each new list is applied as a diff, checked by Qt's model tester.
#include "ui/window/list_model.hpp"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "gui_app.hpp"

namespace ui = quorvane::ui;
using quorvane::testing::gui_app;

namespace {

ui::ConversationItem row(const char* id, const char* title = "t") {
    return {.id = QString::fromLatin1(id), .title = QString::fromLatin1(title), .selected = false, .is_support = false,
            .unread = false};
}

std::vector<QString> ids(const ui::RowModel<ui::ConversationItem>& m) {
    std::vector<QString> out;
    for (int i = 0; i < m.rowCount(); ++i) out.push_back(m.data(m.index(i), Qt::UserRole).toString());
    return out;
}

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
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    Counts counts(model);

    struct Step {
        std::vector<const char*> ids;
        const char* changed_id;  // a row whose title changes, or null
    };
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
        for (const char* id : step.ids) rows.push_back(row(id, step.changed_id && std::string_view(id) == step.changed_id ? "new" : "t"));
        model.apply(rows);
        std::vector<QString> want;
        for (const char* id : step.ids) want.push_back(QString::fromLatin1(id));
        EXPECT_EQ(ids(model), want);
        EXPECT_EQ(model.rows(), rows);
    }
    EXPECT_EQ(counts.reset.count(), 0);
    EXPECT_GT(counts.moved.count(), 0);
}

TEST(ListModel, OneChangedRowIsOneDataChanged) {
    gui_app();
    ui::RowModel<ui::ConversationItem> model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::vector<ui::ConversationItem> rows;
    for (int i = 0; i < 50; ++i) rows.push_back(row(std::to_string(i).c_str()));
    model.apply(rows);
    Counts counts(model);
    model.apply(rows);  // the same rows: nothing at all
    EXPECT_EQ(counts.changed.count(), 0);
    rows[17].unread = true;
    model.apply(rows);
    ASSERT_EQ(counts.changed.count(), 1);
    EXPECT_EQ(counts.changed.at(0).at(0).value<QModelIndex>().row(), 17);
    EXPECT_EQ(counts.inserted.count() + counts.removed.count() + counts.moved.count() + counts.reset.count(), 0);
}

TEST(ListModel, StringListsAndRoles) {
    gui_app();
    ui::StringListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.apply({QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("x")});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.roleNames().value(Qt::UserRole), "text");
    model.apply({QStringLiteral("x")});
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole).toString(), "x");

    ui::RowModel<ui::MessageItem> messages;
    ui::MessageItem m;
    m.id = QStringLiteral("m1");
    m.reactions = {{.emoji = QStringLiteral("👍"), .count = 2, .reacted = true}};
    messages.apply({m});
    const auto roles = messages.roleNames();
    EXPECT_EQ(roles.value(Qt::UserRole), "reactions");
    EXPECT_EQ(roles.size(), 31);
    const auto reactions = messages.data(messages.index(0), Qt::UserRole).toList();
    ASSERT_EQ(reactions.size(), 1);
    EXPECT_EQ(reactions[0].toMap().value("count").toInt(), 2);
    EXPECT_FALSE(messages.data(messages.index(0), Qt::UserRole + 99).isValid());
}
