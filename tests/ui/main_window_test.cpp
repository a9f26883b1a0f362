// The main window's interface: the generated properties and callbacks, and the typing guard.
#include "ui/window/main_window.hpp"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

namespace ui = quorvane::ui;
namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

QGuiApplication& app() {
    static int argc = 1;
    static char name[] = "main_window_test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication a(argc, argv);
    return a;
}

//! Invokes a callback by name with made-up arguments of its parameter types.
bool invoke(QObject& o, const QMetaMethod& m) {
    QGenericArgument args[4];
    QString texts[4] = {QStringLiteral("t0"), QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")};
    int ints[4] = {2, 2, 2, 2};
    double reals[4] = {0.5, 0.5, 0.5, 0.5};
    bool bools[4] = {true, true, true, true};
    for (int i = 0; i < m.parameterCount(); ++i) {
        switch (m.parameterType(i)) {
            case QMetaType::QString: args[i] = Q_ARG(QString, texts[i]); break;
            case QMetaType::Int: args[i] = Q_ARG(int, ints[i]); break;
            case QMetaType::Double: args[i] = Q_ARG(double, reals[i]); break;
            case QMetaType::Bool: args[i] = Q_ARG(bool, bools[i]); break;
            default: return false;
        }
    }
    return m.invoke(&o, Qt::DirectConnection, args[0], args[1], args[2], args[3]);
}

}  // namespace

TEST(MainWindow, TheInterfaceHasEveryNameOnce) {
    app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const QMetaObject* meta = w.metaObject();
    EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 302);
    std::set<std::string> callbacks;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).methodType() == QMetaMethod::Method) callbacks.insert(meta->method(i).name().toStdString());
    }
    EXPECT_EQ(callbacks.size(), 231u);
    EXPECT_EQ(ui::callback_table.size(), 231u);
    EXPECT_EQ(w.sidebar_width(), 320.0);
    EXPECT_EQ(w.composer_send_label(), "Send");
    EXPECT_EQ(w.admin_report_status(), "pending");
    EXPECT_EQ(w.profile_edit_color_index(), -1);
    EXPECT_EQ(w.own_color(), QColor(0x8B, 0x5C, 0xF6));
    EXPECT_TRUE(w.members_panel_collapsed());
}

TEST(MainWindow, EveryWiredCallbackPostsExactlyOneMessage) {
    app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const QMetaObject* meta = w.metaObject();
    for (const auto& cb : ui::callback_table) {
        QMetaMethod method;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).name() == cb.name) method = meta->method(i);
        }
        ASSERT_TRUE(method.isValid()) << cb.name;
        ASSERT_TRUE(invoke(w, method)) << cb.name;
        const auto first = rx.try_recv();
        EXPECT_EQ(first.has_value(), cb.wired) << cb.name;
        EXPECT_FALSE(rx.try_recv()) << cb.name;
    }
}

TEST(MainWindow, CallbacksCarryTheirPayloads) {
    app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const auto next = [&] {
        auto m = rx.try_recv();
        EXPECT_TRUE(m);
        return m ? std::move(*m) : q::StateMsg{};
    };
    w.set_auth_mode(2);
    EXPECT_EQ(std::get<msg::SetAuthMode>(std::get<q::ConnectionMsg>(next())).mode, 2);
    w.auth_input1_changed(QStringLiteral("żółw ✓"));
    EXPECT_EQ(std::get<msg::AuthInput1Changed>(std::get<q::ConnectionMsg>(next())).text, "żółw ✓");
    w.auth_input1_changed(QString());
    EXPECT_EQ(std::get<msg::AuthInput1Changed>(std::get<q::ConnectionMsg>(next())).text, "");
    w.account_input3_changed(QStringLiteral("pw"));
    EXPECT_EQ(std::get<msg::AccountInput3Changed>(std::get<q::SettingsMsg>(next())).text, "pw");
    w.main_view_input5_changed(QStringLiteral("bo"));
    EXPECT_EQ(std::get<msg::MainViewInput5Changed>(std::get<q::FriendsMsg>(next())).text, "bo");
    w.set_call_toggle_on();
    EXPECT_EQ(std::get<msg::BeginPanelResize>(std::get<q::WindowMsg>(next())).panel, 1);
    w.set_call_toggle_off();
    EXPECT_EQ(std::get<msg::BeginPanelResize>(std::get<q::WindowMsg>(next())).panel, 0);
    w.call_set_call_volume(123.5);
    EXPECT_EQ(std::get<msg::MovePanelResize>(std::get<q::WindowMsg>(next())).x, 123.5f);
    w.gate_sign_out();
    w.settings_sign_out();
    EXPECT_TRUE(std::holds_alternative<msg::SignOut>(std::get<q::ConnectionMsg>(next())));
    EXPECT_TRUE(std::holds_alternative<msg::SignOut>(std::get<q::ConnectionMsg>(next())));
    EXPECT_FALSE(rx.try_recv());
}

TEST(MainWindow, AClosedChannelDropsTheMessage) {
    app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    { auto gone = std::move(rx); }
    w.submit_auth_form();  // nothing to see and nothing thrown
    SUCCEED();
}

TEST(MainWindow, SettersEmitOnlyOnChange) {
    app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    QSignalSpy spy(&w, &ui::MainWindow::toast_text_changed);
    w.write_toast_text(QStringLiteral("hi"));
    w.write_toast_text(QStringLiteral("hi"));
    w.write_toast_text(QString());
    EXPECT_EQ(spy.count(), 2);
}

// The typing guard: a snapshot that has not caught up with the typing never writes its older text.
TEST(MainWindow, StaleSnapshotsNeverOverwriteTyping) {
    app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const auto field = ui::TwoWay::auth_input1_text;
    w.auth_input1_changed(QStringLiteral("a"));
    w.auth_input1_changed(QStringLiteral("ab"));
    EXPECT_EQ(w.auth_input1_text(), "ab");

    struct Step {
        const char* state_text;
        ui::EditMark mark;
        const char* shown;
    };
    for (const Step& s : {Step{"a", {1, 0}, "ab"},     // the state took one edit of two
                          Step{"ab", {2, 0}, "ab"},    // caught up
                          Step{"ab", {2, 0}, "ab"}}) {
        w.write_two_way(field, QString::fromUtf8(s.state_text), s.mark);
        EXPECT_EQ(w.auth_input1_text(), s.shown) << s.state_text;
    }
    w.auth_input1_changed(QStringLiteral("abc"));
    w.write_two_way(field, QString(), {2, 1});  // the state emptied the field itself (a sign-out)
    EXPECT_EQ(w.auth_input1_text(), "");
    w.write_two_way(field, QStringLiteral("ab"), {2, 1});  // an old text again: kept out
    EXPECT_EQ(w.auth_input1_text(), "");
    w.write_two_way(field, QStringLiteral("abc"), {3, 1});
    EXPECT_EQ(w.auth_input1_text(), "abc");
}
