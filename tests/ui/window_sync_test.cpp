// Snapshots written into the window: the home screen's sections, counters, panels and lists.
#include "ui/bridge/ui_bridge.hpp"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ui = quorvane::ui;
namespace q = quorvane;
namespace api = quorvane::api;

namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "window_sync_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

q::AppState signed_in() {
    q::AppState s;
    api::AuthSession me;
    me.user_id = "me";
    me.display_name = "mia";
    me.role = "owner";
    me.is_staff = true;
    me.email_verified = true;
    s.connection.session = me;
    return s;
}

api::Conversation conv(std::string id, std::string kind, bool unread) {
    api::Conversation c;
    c.conversation_id = std::move(id);
    c.kind = std::move(kind);
    c.unread = unread;
    return c;
}

q::AppSender sender() {
    app();
    return q::runtime::make_channel<q::StateMsg>().first;
}

struct Fixture {
    ui::UiBridge bridge{sender()};
    ui::MainWindow& w() { return bridge.window(); }
    void apply(const q::AppState& s) { bridge.apply(ui::build_ui_snapshot(s)); }
};

}  // namespace

TEST(WindowSync, SignedOutWritesOnlyTheRoot) {
    Fixture f;
    q::AppState s;
    s.auth.auth_error = "Wrong password";
    f.apply(s);
    EXPECT_EQ(f.w().app_screen(), 0);
    EXPECT_EQ(f.w().auth_error(), "Wrong password");
    EXPECT_EQ(f.w().section_title(), "Direct");  // the home block was not there
    EXPECT_EQ(f.w().own_display_name(), "");
}

TEST(WindowSync, SectionsCountersAndTheServerHeader) {
    Fixture f;
    auto s = signed_in();
    s.conversations.conversations = {conv("d", "direct", true), conv("g", "group", true), conv("c", "channel", true)};
    f.apply(s);
    EXPECT_EQ(f.w().app_screen(), 2);
    EXPECT_EQ(f.w().direct_unread_total(), 2);
    EXPECT_TRUE(f.w().home_sidebar_visible());
    EXPECT_EQ(f.w().conversations()->rowCount(), 2);
    EXPECT_EQ(f.w().own_badge(), "OWNER");
    EXPECT_EQ(f.w().own_initial(), "M");

    api::Server server;
    server.server_id = "s1";
    server.name = "Guild";
    server.custom_slug = "abc";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    s.servers.channels.resize(5);
    for (int i = 0; i < 5; ++i) s.servers.channels[static_cast<std::size_t>(i)].conversation_id = "ch" + std::to_string(i);
    f.apply(s);
    EXPECT_EQ(f.w().section(), 3);
    EXPECT_EQ(f.w().section_title(), "Guild");
    EXPECT_FALSE(f.w().home_sidebar_visible());
    EXPECT_EQ(f.w().server_subtitle(), "/abc · 5 channels");
    EXPECT_TRUE(f.w().server_can_manage());
    EXPECT_EQ(f.w().text_channels()->rowCount(), 5);
    s.servers.servers[0].custom_slug.clear();
    f.apply(s);
    EXPECT_EQ(f.w().server_subtitle(), "5 channels");
}

TEST(WindowSync, MembersPanelWidthFollowsItsPosition) {
    Fixture f;
    auto s = signed_in();
    struct Case {
        float pos;
        double width;
        bool collapsed;
    };
    for (const Case& c : {Case{99.9f, 28, true}, Case{100, 180, false}, Case{250, 220, false}, Case{200, 200, false}}) {
        s.panels.members_panel_pos = c.pos;
        f.apply(s);
        EXPECT_DOUBLE_EQ(f.w().members_panel_width(), c.width) << c.pos;
        EXPECT_EQ(f.w().members_panel_collapsed(), c.collapsed) << c.pos;
    }
}

TEST(WindowSync, AdminCountersWithoutStatistics) {
    Fixture f;
    auto s = signed_in();
    api::AdminUser a, b, c;
    b.banned = true;
    c.role = "admin";
    s.admin.admin_users = {a, b, c};
    f.apply(s);
    EXPECT_EQ(f.w().admin_total_users(), 3);
    EXPECT_EQ(f.w().admin_banned_users(), 1);
    EXPECT_EQ(f.w().admin_staff_users(), 1);
    EXPECT_EQ(f.w().admin_online_users(), 0);
    EXPECT_EQ(f.w().admin_server_count(), 0);
}

TEST(WindowSync, AnUnchangedSnapshotNotifiesNothingAndOneReactionOneRow) {
    Fixture f;
    auto s = signed_in();
    s.conversations.selected_conversation_id = "g";
    s.conversations.selected_conversation_kind = "group";
    for (int i = 0; i < 50; ++i) {
        api::Message m;
        m.id = "m" + std::to_string(i);
        m.author_id = "a";
        m.sent_at = 1'700'000'000'000 + i;
        m.kind = "text";
        s.conversations.messages.push_back(m);
    }
    ui::SnapshotPublisher publisher([&](ui::UiSnapshot snap) { f.bridge.apply(snap); });
    publisher.publish(s);
    auto* model = f.w().messages();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model->rowCount(), 51);  // a day separator and 50 messages
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    publisher.publish(s);
    EXPECT_EQ(changed.count(), 0);
    s.conversations.messages[20].reactions = {{"🎉", 2, false}};
    publisher.publish(s);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), 21);
    s.conversations.messages.erase(s.conversations.messages.begin());
    publisher.publish(s);
    EXPECT_EQ(model->rowCount(), 50);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model->data(model->index(0, 0), Qt::UserRole + 7).toString(), "date-sep-m1");
}
