// Snapshots: what they hold, when the scroll counter moves, how the two-way texts are marked,
// and the whole road from the network thread into the window's properties.
#include "ui/bridge/publisher.hpp"

#include <QGuiApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/app_loop.hpp"
#include "app/network_thread.hpp"
#include "app/window_hooks.hpp"
#include "loopback_backend.hpp"
#include "ui/bridge/ui_bridge.hpp"
#include "util/news_version.hpp"
#include "util/private_home.hpp"
#include "gui_app.hpp"

namespace ui = quorvane::ui;
namespace q = quorvane;
namespace msg = quorvane::msg;
namespace api = quorvane::api;
using quorvane::testing::gui_app;

namespace {

q::AppState publisher_signed_in(bool verified = true) {
    q::AppState s;
    api::AuthSession session;
    session.user_id = "me";
    session.display_name = "Mia";
    session.email_verified = verified;
    s.connection.session = session;
    return s;
}

struct Collect {
    std::vector<ui::UiSnapshot> got;
    ui::SnapshotPublisher publisher{[this](ui::UiSnapshot s) { got.push_back(std::move(s)); }};
};

template <class F>
bool process_until(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace

TEST(Snapshot, ScreenAndBlocks) {
    q::AppState out;
    out.servers.server_settings_open = true;
    auto u = ui::build_ui_snapshot(out);
    EXPECT_EQ(u.app_screen, 0);
    EXPECT_FALSE(u.home || u.profile || u.account || u.server_settings);

    EXPECT_EQ(ui::build_ui_snapshot(publisher_signed_in(false)).app_screen, 1);
    auto in = publisher_signed_in();
    in.servers.server_settings_open = true;
    EXPECT_EQ(ui::build_ui_snapshot(in).app_screen, 2);  // settings open without a server
    api::Server server;
    server.server_id = "s";
    in.servers.servers = {server};
    in.servers.selected_server_id = "s";
    u = ui::build_ui_snapshot(in);
    EXPECT_EQ(u.app_screen, 5);
    EXPECT_TRUE(u.home && u.profile && u.account && u.server_settings);
    EXPECT_EQ(u.version_line, "v" + news_version() + " · end-to-end encrypted · direct calls");
}

TEST(Snapshot, UnreadFlag) {
    const auto conv = [](std::string kind, bool unread, std::uint32_t mentions) {
        api::Conversation c;
        c.kind = std::move(kind);
        c.unread = unread;
        c.mention_count = mentions;
        return c;
    };
    EXPECT_FALSE(ui::has_unread({}));
    EXPECT_FALSE(ui::has_unread({conv("group", true, 0)}));
    EXPECT_TRUE(ui::has_unread({conv("direct", true, 0)}));
    EXPECT_TRUE(ui::has_unread({conv("channel", false, 1)}));
}

TEST(Publisher, ScrollCounterMovesOncePerPublicationWhenTheConversationGrows) {
    Collect c;
    auto s = publisher_signed_in();
    s.conversations.selected_conversation_id = "c1";
    c.publisher.publish(s);
    s.conversations.messages.resize(2);
    c.publisher.step_begin(q::WindowMsg{msg::Tick{}});
    c.publisher.step_done(s);
    s.conversations.messages.resize(3);
    c.publisher.step_begin(q::WindowMsg{msg::Tick{}});
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().chat_scroll_request, 2u);  // each growth once
    c.publisher.step_begin(q::WindowMsg{msg::Tick{}});
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().chat_scroll_request, 2u);  // nothing new: the value stays
    s.conversations.selected_conversation_id = "c2";
    s.conversations.messages.resize(9);
    c.publisher.step_begin(q::WindowMsg{msg::Tick{}});
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().chat_scroll_request, 2u);  // another conversation is no growth
}

TEST(Publisher, MarksEditsAndTheStatesOwnChanges) {
    Collect c;
    auto s = publisher_signed_in();
    const auto code = static_cast<std::size_t>(ui::TwoWay::auth_code);
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[code], (ui::EditMark{0, 0}));

    c.publisher.step_begin(q::ConnectionMsg{msg::AuthInput6Changed{"12"}});
    s.auth.auth_reset_code = "12";
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[code], (ui::EditMark{1, 0}));

    c.publisher.step_begin(q::ConnectionMsg{msg::AuthInput6Changed{"12a"}});  // the reducer keeps digits
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[code], (ui::EditMark{2, 1}));

    c.publisher.step_begin(q::ConnectionMsg{msg::SignOut{}});
    s.auth.auth_reset_code.clear();
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[code], (ui::EditMark{2, 2}));
    EXPECT_EQ(c.got.back().two_way[code], std::optional<std::string>(""));
}

// Send empties the window's composer at once and counts as an edit of it: the step that takes
// the send and empties the state's text too is no change of the state's own; one that keeps the
// text (the send was not taken) is, so the window shows the text again.
TEST(Publisher, ASendIsAnEditThatEmptiesTheComposer) {
    Collect c;
    auto s = publisher_signed_in();
    const auto composer = static_cast<std::size_t>(ui::TwoWay::composer_text);
    c.publisher.step_begin(q::MessagesMsg{msg::MainViewInput2Changed{"hello"}});
    s.conversations.composer_text = "hello";
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[composer], (ui::EditMark{1, 0}));

    c.publisher.step_begin(q::MessagesMsg{msg::SubmitComposer{}});  // taken
    s.conversations.composer_text.clear();
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[composer], (ui::EditMark{2, 0}));

    c.publisher.step_begin(q::MessagesMsg{msg::MainViewInput2Changed{"again"}});
    s.conversations.composer_text = "again";
    c.publisher.publish(s);
    c.publisher.step_begin(q::MessagesMsg{msg::SubmitComposer{}});  // not taken: the text stays
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[composer], (ui::EditMark{4, 1}));
    EXPECT_EQ(c.got.back().two_way[composer], std::optional<std::string>("again"));
}

// The real loop on its network thread, the publisher in the window observer and the bridge on
// this thread: typing reaches the state and comes back, and the screen follows the state.
TEST(Publisher, TheRoadFromTheLoopToTheWindow) {
    gui_app();
    PrivateHome home;
    q::fixtures::LoopbackBackend backend;
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::UiBridge bridge(tx);
    std::vector<bool> unread;
    bridge.on_unread([&](bool u) { unread.push_back(u); });
    QWindow window;
    q::app::WindowObserver observer(&window, ui::deliver_to(&bridge));
    q::app::NetworkThread network(backend.base_url(), q::app::read_start_files(home.data_dir()), std::move(rx), tx, observer, 1);
    ui::MainWindow& w = bridge.window();

    ASSERT_TRUE(process_until([&] { return bridge.applied() > 0; }));
    // The version NEWS names as its newest, in the user panel and on the About page.
    EXPECT_EQ(w.app_version_line(), QString::fromStdString("v" + news_version() + " · end-to-end encrypted · direct calls"));
    EXPECT_EQ(w.user_settings()->about_version_line(), QString::fromStdString("Quorvane v" + news_version()));
    EXPECT_EQ(w.app_screen(), 0);

    w.set_auth_mode(1);
    w.auth_username_edited(QStringLiteral("an"));
    w.auth_username_edited(QStringLiteral("anna"));
    EXPECT_EQ(w.auth_username(), "anna");
    ASSERT_TRUE(process_until([&] {
        return w.two_way_guard().sent_count(0) == 2 && w.auth_mode() == 1 && w.auth_username() == "anna";
    }));
    // Count from here: snapshots of the steps before may still be on their way.
    const auto applied_before = bridge.applied();
    w.dismiss_toast();
    ASSERT_TRUE(process_until([&] { return bridge.applied() > applied_before; }));
    EXPECT_EQ(w.auth_username(), "anna");
    EXPECT_FALSE(unread.empty());
    network.stop();
}

TEST(Publisher, ASnapshotForABridgeThatIsGoneIsDropped) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    auto bridge = std::make_unique<ui::UiBridge>(tx);
    auto deliver = ui::deliver_to(bridge.get());
    deliver(ui::build_ui_snapshot(q::AppState{}));
    bridge.reset();
    QCoreApplication::processEvents();
    deliver(ui::build_ui_snapshot(q::AppState{}));
    QCoreApplication::processEvents();
    SUCCEED();
}

// The people and server forms reach their two-way texts; one new-channel name stands behind two
// boxes, so one edit of it is taken in by both.
TEST(Publisher, PeopleAndServerFormsAreTwoWay) {
    Collect c;
    auto s = publisher_signed_in();
    using T = ui::TwoWay;
    const struct {
        T field;
        std::function<void(q::AppState&)> set;
    } cases[] = {
        {T::people_search_query, [](q::AppState& a) { a.friends.people_search = "zed"; }},
        {T::friend_request_note, [](q::AppState& a) { a.friends.friend_request_note = "hi"; }},
        {T::add_server_name, [](q::AppState& a) { a.servers.new_server_name = "Den"; }},
        {T::add_server_join_code, [](q::AppState& a) { a.servers.join_code = "abc"; }},
        {T::server_settings_name_input, [](q::AppState& a) { a.servers.server_name_input = "Guild"; }},
        {T::server_settings_slug_input, [](q::AppState& a) { a.servers.custom_slug_input = "guild"; }},
        {T::channel_rename_text, [](q::AppState& a) { a.servers.channel_rename_input = "general"; }},
        {T::new_role_name, [](q::AppState& a) { a.servers.new_role_name = "Mods"; }},
        {T::role_name_input, [](q::AppState& a) { a.servers.role_name_input = "Admins"; }},
    };
    for (const auto& k : cases) {
        auto t = s;
        k.set(t);
        c.publisher.publish(t);
        const auto i = static_cast<std::size_t>(k.field);
        ASSERT_TRUE(c.got.back().two_way[i]);
        EXPECT_FALSE(c.got.back().two_way[i]->empty()) << i;
    }

    const auto dialog = static_cast<std::size_t>(T::create_channel_name);
    const auto page = static_cast<std::size_t>(T::server_settings_new_channel_name);
    const auto before_dialog = c.got.back().two_way_marks[dialog];
    const auto before_page = c.got.back().two_way_marks[page];
    c.publisher.step_begin(q::ServersMsg{msg::NewChannelNameChanged{"news"}});
    s.servers.new_channel_name = "news";
    c.publisher.publish(s);
    EXPECT_EQ(c.got.back().two_way_marks[dialog].acked, before_dialog.acked + 1);
    EXPECT_EQ(c.got.back().two_way_marks[page].acked, before_page.acked + 1);
    EXPECT_EQ(c.got.back().two_way[dialog], std::optional<std::string>("news"));
    EXPECT_EQ(c.got.back().two_way[page], std::optional<std::string>("news"));
}
