// The main window's interface: the generated properties and callbacks, and the typing guard.
#include "runtime/channel.hpp"
#include "state/msg/state_msg.hpp"
#include "ui/window/main_window.hpp"

#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui_app.hpp"

namespace ui = quorvane::ui;
namespace q = quorvane;
namespace msg = quorvane::msg;
using quorvane::testing::gui_app;

namespace {

//! Invokes a callback by name with made-up arguments of its parameter types.
bool invoke(QObject& o, const QMetaMethod& m) {
    // A default-constructed argument counts as not given, so the one call below serves callbacks
    // with zero to four parameters. A callback with more would need larger arrays and a longer
    // call.
    QGenericArgument args[4];
    // Q_ARG keeps a pointer to the value, not a copy. The values therefore sit in arrays that live
    // until the invoke, with one slot per parameter position.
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
            // A parameter type without a case is reported as a failed call, which the test that
            // walks the callback table turns into a failure with the callback's name. A new
            // parameter type needs its own array and case here.
            default: return false;
        }
    }
    // A direct connection runs the callback before this returns, so whatever it posts is already
    // in the channel when the caller looks.
    return m.invoke(&o, Qt::DirectConnection, args[0], args[1], args[2], args[3]);
}

//! The area the window's property `i` holds, or null for a property of the window's own.
QObject* area_at(ui::MainWindow& w, int i) {
    // The value is null for a property that holds no QObject. A list model is a QObject as well,
    // but it is data of the window and not an area, so the cast on the next line sorts it out. A
    // null object passes through that cast and is returned as null.
    auto* object = w.metaObject()->property(i).read(&w).value<QObject*>();
    return qobject_cast<QAbstractItemModel*>(object) == nullptr ? object : nullptr;
}

//! The window and each of its areas.
std::vector<QObject*> interface_parts(ui::MainWindow& w) {
    // The window comes first and its areas follow in property order. Areas are looked for in the
    // window's properties alone, not inside other areas.
    std::vector<QObject*> parts{&w};
    const QMetaObject* meta = w.metaObject();
    // Starting at propertyOffset() leaves out the properties inherited from the base classes.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        if (QObject* area = area_at(w, i)) parts.push_back(area);
    }
    return parts;
}

//! The callback `name` of the window or one of its areas, and the object that has it.
std::pair<QObject*, QMetaMethod> find_callback(ui::MainWindow& w, std::string_view name) {
    for (QObject* part : interface_parts(w)) {
        const QMetaObject* meta = part->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            // The Method type leaves out signals and slots. The byte array is built with an
            // explicit length because a string_view need not end in a null character.
            if (meta->method(i).methodType() == QMetaMethod::Method && meta->method(i).name() == QByteArray(name.data(), static_cast<qsizetype>(name.size()))) {
                return {part, meta->method(i)};
            }
        }
    }
    // No match gives a null object and an invalid method, so a caller has to test isValid() before
    // using either.
    return {nullptr, {}};
}

//! Every QML file of the program, by its path under ui/, with its text.
std::map<std::string, std::string> program_qml() {
    std::map<std::string, std::string> files;
    // The path is derived from the test's own source directory, two levels up and into ui, so the
    // working directory of the run does not matter.
    const std::filesystem::path root = std::filesystem::path(QT_TESTCASE_SOURCEDIR) / ".." / ".." / "ui";
    // This form of the iterator throws if the directory does not exist, which fails the test that
    // asked for the files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".qml") continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        // Keyed by the path relative to the root, which is what a failure message then prints.
        files[std::filesystem::relative(entry.path(), root).string()] = text.str();
    }
    return files;
}

//! The window or the area whose QML type is `type` (MainWindow, HomeArea, ...); null for none.
QObject* part_of_type(ui::MainWindow& w, const std::string& type) {
    for (QObject* part : interface_parts(w)) {
        const std::string name = part->metaObject()->className();
        // A class name may carry its namespaces, as in "quorvane::ui::MainWindow", while QML uses
        // the last part. Requiring "::" before the type keeps a shorter name such as "Area" from
        // matching "HomeArea".
        if (name == type || name.ends_with("::" + type)) return part;
    }
    return nullptr;
}

//! Whether QML can reach `name` on `part`: a property, a callback or signal, or a property's
//! change signal as QML names it.
bool has_member(const QObject& part, const std::string& name) {
    // Unlike the other walks, this one covers inherited members too, because QML can use those
    // just as well.
    const QMetaObject* meta = part.metaObject();
    if (meta->indexOfProperty(name.c_str()) >= 0) return true;
    for (int i = 0; i < meta->methodCount(); ++i)
        if (meta->method(i).name().toStdString() == name) return true;
    // "Changed" has seven characters, so "toast_textChanged" is cut to "toast_text" and looked up
    // as a property. The ends_with test runs first and guarantees there are seven characters to
    // cut.
    return name.ends_with("Changed") && meta->indexOfProperty(name.substr(0, name.size() - 7).c_str()) >= 0;
}

}  // namespace

TEST(MainWindow, TheInterfaceHasEveryNameOnce) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    // Over the window and its areas: every name once, the areas not counted.
    const auto parts = interface_parts(w);
    // The sets drop duplicates and the counters do not, so a name used twice, even on two
    // different areas, leaves its set smaller than its counter.
    std::set<std::string> properties, callbacks;
    std::size_t property_count = 0, callback_count = 0;
    for (QObject* part : parts) {
        const QMetaObject* meta = part->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            // The index belongs to the meta-object of the part being walked, and area_at() reads
            // the window's property at that index. It may therefore be asked only when the part is
            // the window.
            if (part == &w && area_at(w, i) != nullptr) continue;
            properties.insert(meta->property(i).name());
            ++property_count;
        }
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            if (meta->method(i).methodType() != QMetaMethod::Method) continue;
            callbacks.insert(meta->method(i).name().toStdString());
            ++callback_count;
        }
    }
    EXPECT_EQ(properties.size(), property_count);
    EXPECT_EQ(callbacks.size(), callback_count);
    // Equal sizes here, together with the later test that finds each table entry by name, tie the
    // table to the declared callbacks.
    EXPECT_EQ(ui::callback_table.size(), callback_count);
    // The values from here on are what a new window shows before any state has been written to it.
    EXPECT_EQ(w.home()->sidebar_width(), 320.0);
    EXPECT_EQ(w.conversation()->composer_send_label(), "Send");
    EXPECT_EQ(w.admin()->admin_report_status(), "pending");
    EXPECT_EQ(w.user_settings()->profile_edit_color_index(), -1);
    EXPECT_EQ(w.home()->own_color(), QColor(0x8B, 0x5C, 0xF6));
    EXPECT_TRUE(w.home()->members_panel_collapsed());
}

// Each name a screen reads or calls through a typed window or area exists there, and each
// property the bridge writes is read by some screen: a renamed or a forgotten one shows here.
TEST(MainWindow, TheScreensAndTheInterfaceAgreeOnEveryName) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const auto files = program_qml();
    // Without any files the loops below would check nothing and pass.
    ASSERT_FALSE(files.empty());
    // Matches a typed declaration such as "property HomeArea home", with the type in group 1 and
    // the name in group 2. The capital first letter passes over built-in types such as int and
    // string.
    const std::regex typed(R"(property\s+([A-Z]\w*)\s+(\w+))");
    std::size_t checked = 0;
    for (const auto& [path, text] : files) {
        for (std::sregex_iterator d(text.begin(), text.end(), typed), end; d != end; ++d) {
            QObject* part = part_of_type(w, (*d)[1].str());
            if (part == nullptr) continue;  // a component of the screens' own (ChatArea)
            // Finds what follows the declared name and a dot: "home.sidebar_width" gives
            // "sidebar_width" in group 2. The leading non-word character or start keeps "home"
            // from matching at the end of a longer word.
            const std::regex use("(^|\\W)" + (*d)[2].str() + R"(\.(\w+))");
            // The search stays within the file that declares the name, since another file may give
            // the same name to something else.
            for (std::sregex_iterator u(text.begin(), text.end(), use); u != end; ++u) {
                EXPECT_TRUE(has_member(*part, (*u)[2].str())) << path << ": " << (*d)[2].str() << "." << (*u)[2].str();
                ++checked;
            }
        }
    }
    // A lower bound on the uses found, so that a pattern that stops matching shows up as a failure
    // and not as an empty success.
    EXPECT_GT(checked, 100u);  // the screens were read

    // Declared for the window's own users, not for a screen: the tray's state is the desktop
    // session's, the two editing ids only pick the rows, and one flag stays false.
    const std::set<std::string> read_elsewhere = {"tray_available", "overwrites_channel_id", "editing_role_id",
                                                  "conversation_reserved_flag"};
    // The opposite direction: from each property of the interface to some use of it in any of the
    // QML files.
    for (QObject* part : interface_parts(w)) {
        const QMetaObject* meta = part->metaObject();
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            if (part == &w && area_at(w, i) != nullptr) continue;
            const std::string name = meta->property(i).name();
            // Read by name, or followed by a handler of its change signal (QML's or the C++ one).
            std::string on = "on" + name;
            // Index 2 is the first letter of the property name, after "on". For toast_text this
            // gives "onToast_text", to which the pattern below adds "Changed" or "_changed". The
            // cast is needed because toupper() is undefined for negative char values.
            on[2] = static_cast<char>(std::toupper(static_cast<unsigned char>(on[2])));
            // An underscore is a word character for \b, so "toast_text" is not found inside
            // "toast_text_changed" or another longer name.
            const std::regex word("\\b(" + name + "|" + on + "Changed|" + on + "_changed)\\b");
            const bool read = std::ranges::any_of(files, [&](const auto& f) { return std::regex_search(f.second, word); });
            // The comparison works both ways: a property that no screen reads fails unless it is
            // listed above, and a listed one fails as soon as some screen reads it. The list has
            // to be kept exact.
            EXPECT_EQ(read, !read_elsewhere.contains(name)) << name;
        }
    }
}

TEST(MainWindow, EveryWiredCallbackPostsExactlyOneMessage) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    for (const auto& cb : ui::callback_table) {
        const auto [part, method] = find_callback(w, cb.name);
        // Stops the test here, because for an unknown name the object is null and the next line
        // would dereference it.
        ASSERT_TRUE(method.isValid()) << cb.name;
        ASSERT_TRUE(invoke(*part, method)) << cb.name;
        const auto first = rx.try_recv();
        // An entry that is not wired must still be callable but post nothing; a wired one must
        // post.
        EXPECT_EQ(first.has_value(), cb.wired) << cb.name;
        // A second receive that finds nothing proves there was one message at most, and leaves the
        // channel empty so the next entry does not read a leftover.
        EXPECT_FALSE(rx.try_recv()) << cb.name;
    }
}

TEST(MainWindow, CallbacksCarryTheirPayloads) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    // Takes the next message. If there is none, the expectation records the failure and a default
    // message is returned instead of dereferencing an empty optional. The checks below unpack two
    // levels, first the group and then the message, and std::get throws when either is not the
    // expected one.
    const auto next = [&] {
        auto m = rx.try_recv();
        EXPECT_TRUE(m);
        return m ? std::move(*m) : q::StateMsg{};
    };
    w.set_auth_mode(2);
    EXPECT_EQ(std::get<msg::SetAuthMode>(std::get<q::ConnectionMsg>(next())).mode, 2);
    // Text outside Latin-1 must reach the message as UTF-8.
    w.auth_username_edited(QStringLiteral("żółw ✓"));
    EXPECT_EQ(std::get<msg::AuthInput1Changed>(std::get<q::ConnectionMsg>(next())).text, "żółw ✓");
    // A null QString is an edit like any other: it is posted and arrives as an empty string.
    w.auth_username_edited(QString());
    EXPECT_EQ(std::get<msg::AuthInput1Changed>(std::get<q::ConnectionMsg>(next())).text, "");
    w.user_settings()->confirm_password_edited(QStringLiteral("pw"));
    EXPECT_EQ(std::get<msg::AccountInput3Changed>(std::get<q::SettingsMsg>(next())).text, "pw");
    w.home()->friends_filter_edited(QStringLiteral("bo"));
    EXPECT_EQ(std::get<msg::MainViewInput5Changed>(std::get<q::FriendsMsg>(next())).text, "bo");
    // Both panels post the same message and differ in the number alone: 1 for the members panel, 0
    // for the sidebar.
    w.home()->begin_members_panel_resize();
    EXPECT_EQ(std::get<msg::BeginPanelResize>(std::get<q::WindowMsg>(next())).panel, 1);
    w.home()->begin_sidebar_resize();
    EXPECT_EQ(std::get<msg::BeginPanelResize>(std::get<q::WindowMsg>(next())).panel, 0);
    w.home()->members_panel_resize_moved(123.5);
    // The callback takes a double and the message holds a float. 123.5 is exact in both, so plain
    // equality works.
    EXPECT_EQ(std::get<msg::MovePanelResize>(std::get<q::WindowMsg>(next())).x, 123.5f);
    // The two sign-out callbacks are called before anything is read, so two equal messages must be
    // waiting in the channel.
    w.gate_sign_out();
    w.user_settings()->settings_sign_out();
    EXPECT_TRUE(std::holds_alternative<msg::SignOut>(std::get<q::ConnectionMsg>(next())));
    EXPECT_TRUE(std::holds_alternative<msg::SignOut>(std::get<q::ConnectionMsg>(next())));
    EXPECT_FALSE(rx.try_recv());
}

TEST(MainWindow, AClosedChannelDropsTheMessage) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    { auto gone = std::move(rx); }
    // The receiver was moved into a block that has ended, so it is destroyed and this callback
    // posts into a channel nobody reads.
    w.submit_auth_form();  // nothing to see and nothing thrown
    SUCCEED();
}

TEST(MainWindow, SettersEmitOnlyOnChange) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    // The spy is connected before the first write, so that write is counted as well.
    QSignalSpy spy(&w, &ui::MainWindow::toast_text_changed);
    w.write_toast_text(QStringLiteral("hi"));
    w.write_toast_text(QStringLiteral("hi"));
    w.write_toast_text(QString());
    // Three writes give two signals: empty to "hi" and "hi" back to empty. The repeated "hi"
    // changes nothing.
    EXPECT_EQ(spy.count(), 2);
}

// The typing guard: a snapshot that has not caught up with the typing never writes its older text.
TEST(MainWindow, StaleSnapshotsNeverOverwriteTyping) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const auto field = ui::TwoWay::auth_username;
    // Each edit shows at once and is counted for its field, so after these two lines the window is
    // at edit 2.
    w.auth_username_edited(QStringLiteral("a"));
    w.auth_username_edited(QStringLiteral("ab"));
    EXPECT_EQ(w.auth_username(), "ab");

    struct Step {
        const char* state_text;
        // The first number is how many edits the state had taken when it made this text. The
        // second goes up when the state changes the text by itself.
        ui::EditMark mark;
        const char* shown;
    };
    // With two edits made, a mark of 1 is behind and its "a" is ignored. A mark of 2 has caught up
    // and its text agrees with what is shown; writing it again changes nothing.
    for (const Step& s : {Step{"a", {1, 0}, "ab"},     // the state took one edit of two
                          Step{"ab", {2, 0}, "ab"},    // caught up
                          Step{"ab", {2, 0}, "ab"}}) {
        w.write_two_way(field, QString::fromUtf8(s.state_text), s.mark);
        EXPECT_EQ(w.auth_username(), s.shown) << s.state_text;
    }
    w.auth_username_edited(QStringLiteral("abc"));
    // The first number, 2, is behind the three edits made by now, but the second went from 0 to 1.
    // A change made by the state itself wins over typing it has not seen, so the field is emptied.
    w.write_two_way(field, QString(), {2, 1});  // the state emptied the field itself (a sign-out)
    EXPECT_EQ(w.auth_username(), "");
    // The same mark once more: the edits are still behind and the second number is no longer new,
    // so the text is ignored.
    w.write_two_way(field, QStringLiteral("ab"), {2, 1});  // an old text again: kept out
    EXPECT_EQ(w.auth_username(), "");
    // All three edits are taken now, so the state's text is shown again.
    w.write_two_way(field, QStringLiteral("abc"), {3, 1});
    EXPECT_EQ(w.auth_username(), "abc");
}

// Send empties the composer at once and counts as an edit: what is typed after it starts from
// nothing, and no snapshot from before the send writes the sent text back. A send the state did
// not take brings its text back.
TEST(MainWindow, SendEmptiesTheComposerAndNoOlderSnapshotBringsTheTextBack) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const auto field = ui::TwoWay::composer_text;
    w.conversation()->composer_text_edited(QStringLiteral("on my way"));
    // The typing was edit 1 and the send counts as edit 2, although no text was typed for it.
    w.conversation()->submit_composer();
    EXPECT_EQ(w.conversation()->composer_text(), "");
    // The order in the channel matters: the text must arrive before the send, or the state would
    // send without the last typing.
    for (const bool send : {false, true}) {
        const auto m = rx.try_recv();
        ASSERT_TRUE(m);
        const auto& posted = std::get<q::MessagesMsg>(*m);
        EXPECT_TRUE(send ? std::holds_alternative<msg::SubmitComposer>(posted)
                         : std::holds_alternative<msg::MainViewInput2Changed>(posted));
    }
    // This is edit 3, so a snapshot has to reach a mark of 3 before its text is accepted.
    w.conversation()->composer_text_edited(QStringLiteral("s"));  // typed right after Send

    struct Step {
        const char* state_text;
        ui::EditMark mark;
        const char* shown;
    };
    // Marks 0, 1 and 2 are all behind edit 3, so neither the empty texts nor the sent one replaces
    // the "s". The last step has caught up and carries the same text.
    for (const Step& s : {Step{"", {0, 0}, "s"},           // from before the text was typed
                          Step{"on my way", {1, 0}, "s"},  // the text taken, the send not yet
                          Step{"", {2, 0}, "s"},           // the send taken, the typing not yet
                          Step{"s", {3, 0}, "s"}}) {       // caught up
        w.write_two_way(field, QString::fromUtf8(s.state_text), s.mark);
        EXPECT_EQ(w.conversation()->composer_text(), s.shown) << s.state_text;
    }

    w.conversation()->submit_composer();  // not taken (a send under way): the state keeps the text and says so
    EXPECT_EQ(w.conversation()->composer_text(), "");
    // The second send is edit 4, so this mark has caught up, and its second number is new. The
    // text the state kept is therefore put back into the emptied composer.
    w.write_two_way(field, QStringLiteral("s"), {4, 1});
    EXPECT_EQ(w.conversation()->composer_text(), "s");
}

// The callbacks whose payload is not a plain copy of their arguments: constants, dropped
// arguments, clamped or mapped numbers, and names the table spells otherwise than the message.
TEST(MainWindow, PeopleAndServerCallbacksBuildTheirPayloads) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    // Converts from UTF-8, so accented text in the cases below is not garbled.
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    using Check = std::function<void(const q::StateMsg&)>;
    // Each case pairs a call with a check of the one message it must post. The first four show the
    // tab rule: 1 and 2 pass as they are, while 7 and -1 both become 0.
    const struct {
        const char* what;
        std::function<void()> call;
        Check check;
    } cases[] = {
        {"friends tab 1", [&] { w.home()->set_friends_tab(1); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetFriendsTab>(std::get<q::FriendsMsg>(m)).tab, 1); }},
        {"friends tab 2", [&] { w.home()->set_friends_tab(2); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetFriendsTab>(std::get<q::FriendsMsg>(m)).tab, 2); }},
        {"friends tab out of range", [&] { w.home()->set_friends_tab(7); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetFriendsTab>(std::get<q::FriendsMsg>(m)).tab, 0); }},
        {"friends tab negative", [&] { w.home()->set_friends_tab(-1); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetFriendsTab>(std::get<q::FriendsMsg>(m)).tab, 0); }},
        {"respond drops the middle argument", [&] { w.home()->respond_friend_request(s("r1"), s("u9"), false); },
         [](const q::StateMsg& m) {
             // The callback takes three arguments and the message has no use for the middle one,
             // "u9"; the request id and the answer must not slip into each other's place.
             const auto& r = std::get<msg::RespondFriendRequest>(std::get<q::FriendsMsg>(m));
             EXPECT_EQ(r.request_id, "r1");
             EXPECT_FALSE(r.accept);
         }},
        {"the profile accepts a request", [&] { w.profile()->profile_accept_friend_request(s("r2")); },
         [](const q::StateMsg& m) {
             // The profile has its own callback for accepting. It takes just the id and posts the
             // same message with accept fixed at true.
             const auto& r = std::get<msg::RespondFriendRequest>(std::get<q::FriendsMsg>(m));
             EXPECT_EQ(r.request_id, "r2");
             EXPECT_TRUE(r.accept);
         }},
        {"accept all", [&] { w.home()->accept_all_incoming(); },
         [](const q::StateMsg& m) { EXPECT_TRUE(std::get<msg::RespondAllIncoming>(std::get<q::FriendsMsg>(m)).accept); }},
        {"decline all", [&] { w.home()->decline_all_incoming(); },
         [](const q::StateMsg& m) { EXPECT_FALSE(std::get<msg::RespondAllIncoming>(std::get<q::FriendsMsg>(m)).accept); }},
        {"profile card opens a profile", [&] { w.home()->home_open_profile(s("u3")); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::OpenProfile>(std::get<q::FriendsMsg>(m)).user_id, "u3"); }},
        {"mute for zero hours mutes for one", [&] { w.server_settings()->mute_member(s("u1"), 0); },
         [](const q::StateMsg& m) {
             // Here the length has a lower bound of one hour: 0 and -4 both become 1, and 24 stays
             // 24. The staff mute in a later test treats 0 differently.
             const auto& r = std::get<msg::MuteMember>(std::get<q::ServersMsg>(m));
             EXPECT_EQ(r.user_id, "u1");
             EXPECT_EQ(r.hours, 1);
         }},
        {"mute for negative hours mutes for one", [&] { w.server_settings()->mute_member(s("u1"), -4); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::MuteMember>(std::get<q::ServersMsg>(m)).hours, 1); }},
        {"mute keeps a real duration", [&] { w.server_settings()->mute_member(s("u1"), 24); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::MuteMember>(std::get<q::ServersMsg>(m)).hours, 24); }},
        {"server settings tab", [&] { w.server_settings()->set_server_settings_tab(3); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetServerSettingsTab>(std::get<q::ServersMsg>(m)).tab, 3); }},
        {"confirm join goes to links", [&] { w.confirm_join_server(); },
         [](const q::StateMsg& m) { EXPECT_TRUE(std::holds_alternative<msg::ConfirmJoinServer>(std::get<q::LinksMsg>(m))); }},
        {"start a channel rename", [&] { w.server_settings()->start_channel_rename(s("c1"), s("général")); },
         [](const q::StateMsg& m) {
             // Two texts of the same type, so swapped arguments would still compile; the values
             // tell them apart.
             const auto& r = std::get<msg::StartChannelRename>(std::get<q::ServersMsg>(m));
             EXPECT_EQ(r.channel_id, "c1");
             EXPECT_EQ(r.name, "général");
         }},
        {"move a channel down", [&] { w.server_settings()->server_settings_move_channel_down(s("c2")); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::MoveChannelDown>(std::get<q::ServersMsg>(m)).channel_id, "c2"); }},
        {"choose the overwrite role", [&] { w.server_settings()->select_overwrite_role(s("r5")); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SelectOverwriteRole>(std::get<q::RolesMsg>(m)).role_id, "r5"); }},
        {"open the role editor", [&] { w.server_settings()->open_role_editor(s("r6")); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::EditRole>(std::get<q::RolesMsg>(m)).role_id, "r6"); }},
        {"set a role colour", [&] { w.server_settings()->set_role_color(s("r7"), s("#FF8800")); },
         [](const q::StateMsg& m) {
             // The colour travels as the text that was given, not as a parsed colour.
             const auto& r = std::get<msg::SetRoleColor>(std::get<q::RolesMsg>(m));
             EXPECT_EQ(r.role_id, "r7");
             EXPECT_EQ(r.color, "#FF8800");
         }},
        {"ask to delete a role", [&] { w.server_settings()->ask_delete_role(s("r8")); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::AskDeleteRole>(std::get<q::RolesMsg>(m)).role_id, "r8"); }},
        {"grant a member a role", [&] { w.server_settings()->toggle_member_role(s("u4"), s("r9")); },
         [](const q::StateMsg& m) {
             const auto& r = std::get<msg::ToggleMemberRole>(std::get<q::RolesMsg>(m));
             EXPECT_EQ(r.user_id, "u4");
             EXPECT_EQ(r.role_id, "r9");
         }},
        {"set a role permission", [&] { w.server_settings()->set_role_permission(s("r1"), 13); },
         [](const q::StateMsg& m) {
             // The permission is passed on as a bit number, 13, and not as a mask.
             const auto& r = std::get<msg::SetRolePermission>(std::get<q::RolesMsg>(m));
             EXPECT_EQ(r.role_id, "r1");
             EXPECT_EQ(r.bit, 13);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        auto m = rx.try_recv();
        // Stops the whole test when nothing was posted, since the check dereferences the message.
        ASSERT_TRUE(m);
        c.check(*m);
        // Besides proving there was no second message, this leaves the channel empty for the next
        // case.
        EXPECT_FALSE(rx.try_recv());
    }
}

// Both new-channel name boxes post one message; typing in either must not be overwritten by an
// older snapshot of the shared name.
TEST(MainWindow, EitherChannelNameBoxKeepsItsTyping) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    // This callback is named like a change signal but is the edit itself: it shows the text,
    // counts as edit 1 and posts the message read below.
    w.server_settings()->server_settings_new_channel_name_changed(QStringLiteral("voice-2"));
    EXPECT_EQ(w.server_settings()->server_settings_new_channel_name(), QStringLiteral("voice-2"));
    EXPECT_EQ(std::get<msg::NewChannelNameChanged>(std::get<q::ServersMsg>(*rx.try_recv())).text, "voice-2");
    // Mark 0 is behind edit 1, so the empty text from before the typing is not shown.
    w.write_two_way(ui::TwoWay::server_settings_new_channel_name, QString(), {0, 0});  // not caught up
    EXPECT_EQ(w.server_settings()->server_settings_new_channel_name(), QStringLiteral("voice-2"));
    w.write_two_way(ui::TwoWay::server_settings_new_channel_name, QStringLiteral("voice-2"), {1, 0});
    EXPECT_EQ(w.server_settings()->server_settings_new_channel_name(), QStringLiteral("voice-2"));
    // The edit count is unchanged but the second number is new, which is how a clearing by the
    // state gets through after the field had caught up.
    w.write_two_way(ui::TwoWay::server_settings_new_channel_name, QString(), {1, 1});  // created: cleared
    EXPECT_EQ(w.server_settings()->server_settings_new_channel_name(), QString());
}

// The settings, conversation, message and staff callbacks: argument order, bound constants,
// dropped arguments, the ban and mute lengths, and the names the table spells otherwise.
TEST(MainWindow, SettingsMessageAndStaffCallbacksBuildTheirPayloads) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    using Check = std::function<void(const q::StateMsg&)>;
    // Returns a check for the section number. The number is captured by value, because the check
    // runs long after this call has returned.
    const auto section = [](int want) {
        return Check([want](const q::StateMsg& m) {
            EXPECT_EQ(std::get<msg::SetSidebarSection>(std::get<q::SettingsMsg>(m)).section, want);
        });
    };
    // Checks the length and the flag together, because lifting a ban uses the same message as
    // setting one: no length and false, against no length and true for a ban without an end.
    const auto banned = [](std::optional<std::uint32_t> hours, bool flag) {
        return Check([=](const q::StateMsg& m) {
            const auto& r = std::get<msg::AdminSetBanned>(std::get<q::AdminMsg>(m));
            EXPECT_EQ(r.user_id, "u1");
            EXPECT_EQ(r.hours, hours);
            EXPECT_EQ(r.banned, flag);
        });
    };
    // The same rule for mutes. A length of 0 becomes no length at all here, where the server's own
    // mute callback turns it into one hour.
    const auto muted = [](std::optional<std::uint32_t> hours, bool flag) {
        return Check([=](const q::StateMsg& m) {
            const auto& r = std::get<msg::AdminSetMuted>(std::get<q::AdminMsg>(m));
            EXPECT_EQ(r.user_id, "u1");
            EXPECT_EQ(r.hours, hours);
            EXPECT_EQ(r.muted, flag);
        });
    };
    // The section callbacks take no argument, so the table fixes the number bound to each: 0
    // direct, 1 friends, 2 invites and 4 admin. Ban lengths map 48 to 48, and both 0 and -1 to
    // none.
    const struct {
        const char* what;
        std::function<void()> call;
        Check check;
    } cases[] = {
        {"friends section", [&] { w.home()->show_friends_section(); }, section(1)},
        {"invites section", [&] { w.home()->show_invites_section(); }, section(2)},
        {"admin section", [&] { w.home()->show_admin_section(); }, section(4)},
        {"direct section", [&] { w.admin()->admin_show_direct_section(); }, section(0)},
        {"ban for 48 hours", [&] { w.admin()->admin_admin_set_banned(s("u1"), 48); }, banned(48u, true)},
        {"ban for 0 hours has no end", [&] { w.admin()->admin_admin_set_banned(s("u1"), 0); }, banned(std::nullopt, true)},
        {"ban for -1 hours has no end", [&] { w.admin()->admin_admin_set_banned(s("u1"), -1); }, banned(std::nullopt, true)},
        {"lift a ban", [&] { w.admin()->admin_lift_ban(s("u1")); }, banned(std::nullopt, false)},
        {"mute for 24 hours", [&] { w.admin()->admin_admin_set_muted(s("u1"), 24); }, muted(24u, true)},
        {"mute for 0 hours has no length", [&] { w.admin()->admin_admin_set_muted(s("u1"), 0); }, muted(std::nullopt, true)},
        {"lift a mute", [&] { w.admin()->admin_lift_mute(s("u1")); }, muted(std::nullopt, false)},
        {"voice channel type", [&] { w.home()->set_channel_type(true); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetChannelType>(std::get<q::SettingsMsg>(m)).type, 1); }},
        {"text channel type", [&] { w.home()->set_channel_type(false); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetChannelType>(std::get<q::SettingsMsg>(m)).type, 0); }},
        {"either type switch flips the type", [&] { w.server_settings()->server_settings_toggle_new_channel_voice(); },
         [](const q::StateMsg& m) { EXPECT_TRUE(std::holds_alternative<msg::ToggleChannelType>(std::get<q::SettingsMsg>(m))); }},
        {"the pinned panel toggles", [&] { w.conversation()->toggle_pinned_messages(); },
         [](const q::StateMsg& m) {
             // The callback and the message have different names, so the mapping cannot be read
             // off either of them.
             EXPECT_TRUE(std::holds_alternative<msg::ToggleConversationOverlay>(std::get<q::MessagesMsg>(m)));
         }},
        {"closing the report menu drops its text", [&] { w.conversation()->close_report_menu(s("m1")); },
         [](const q::StateMsg& m) { EXPECT_TRUE(std::holds_alternative<msg::CloseReportMenu>(std::get<q::MessagesMsg>(m))); }},
        {"a report keeps its order, empty reason too", [&] { w.conversation()->report_message(s("m2"), s("body ✓"), QString()); },
         [](const q::StateMsg& m) {
             // Three texts in a row, where a swap would still compile. The null reason must arrive
             // as an empty string and must not hold the report back.
             const auto& r = std::get<msg::ReportMessage>(std::get<q::MessagesMsg>(m));
             EXPECT_EQ(r.message_id, "m2");
             EXPECT_EQ(r.body, "body ✓");
             EXPECT_EQ(r.reason, "");
         }},
        {"resolve a report", [&] { w.admin()->resolve_report(s("r1"), s("dismissed")); },
         [](const q::StateMsg& m) {
             const auto& r = std::get<msg::ResolveReport>(std::get<q::AdminMsg>(m));
             EXPECT_EQ(r.report_id, "r1");
             EXPECT_EQ(r.action, "dismissed");
         }},
        {"reply to a message", [&] { w.conversation()->reply_to_message(s("m3"), s("Ann"), s("hello")); },
         [](const q::StateMsg& m) {
             // Id, author and text are all strings, so distinct values are needed to prove their
             // order.
             const auto& r = std::get<msg::ReplyToMessage>(std::get<q::MessagesMsg>(m));
             EXPECT_EQ(r.message_id, "m3");
             EXPECT_EQ(r.author, "Ann");
             EXPECT_EQ(r.text, "hello");
         }},
        {"edit an encrypted message", [&] { w.conversation()->start_editing_message(s("m4"), s("old"), true); },
         [](const q::StateMsg& m) {
             // Starting an edit goes out as the general menu action, with the encrypted flag
             // passed along beside the text.
             const auto& r = std::get<msg::MessageMenuAction>(std::get<q::MessagesMsg>(m));
             EXPECT_EQ(r.message_id, "m4");
             EXPECT_EQ(r.text, "old");
             EXPECT_TRUE(r.encrypted);
         }},
        {"toggle a reaction", [&] { w.conversation()->toggle_reaction(s("m5"), s("👍")); },
         [](const q::StateMsg& m) {
             const auto& r = std::get<msg::ToggleReaction>(std::get<q::MessagesMsg>(m));
             EXPECT_EQ(r.message_id, "m5");
             EXPECT_EQ(r.emoji, "👍");
         }},
        {"the settings copy goes to the clipboard message", [&] { w.user_settings()->settings_copy_text(s("/home/x")); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::CopyText>(std::get<q::MessagesMsg>(m)).text, "/home/x"); }},
        {"the bots page", [&] { w.user_settings()->set_user_settings_tab(3); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetUserSettingsTab>(std::get<q::SettingsMsg>(m)).tab, 3); }},
        {"the scale travels unclamped", [&] { w.user_settings()->set_ui_scale(2.0); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetUiScale>(std::get<q::SettingsMsg>(m)).value, 2.0f); }},
        {"the noise gate", [&] { w.user_settings()->set_noise_gate(0.02); },
         [](const q::StateMsg& m) { EXPECT_EQ(std::get<msg::SetNoiseGate>(std::get<q::SettingsMsg>(m)).value, 0.02f); }},
        {"the system's default microphone", [&] { w.user_settings()->choose_input_device(QString()); },
         [](const q::StateMsg& m) {
             // A null device name stands for the system's default and is posted as an empty
             // string, not left out.
             EXPECT_EQ(std::get<msg::VoiceSettingInput1Changed>(std::get<q::SettingsMsg>(m)).device, "");
         }},
        {"the profile card's message action", [&] { w.profile()->profile_open_direct_message(s("u7")); },
         [](const q::StateMsg& m) {
             // The callback belongs to the profile area, but its message goes to the conversations
             // group.
             EXPECT_EQ(std::get<msg::OpenDirectMessage>(std::get<q::ConversationsMsg>(m)).user_id, "u7");
         }},
        {"a staff role", [&] { w.admin()->admin_set_role(s("u8"), s("moderator")); },
         [](const q::StateMsg& m) {
             // The role is passed on as its text, after the user id.
             const auto& r = std::get<msg::AdminSetRole>(std::get<q::AdminMsg>(m));
             EXPECT_EQ(r.user_id, "u8");
             EXPECT_EQ(r.role, "moderator");
         }},
    };
    // The cases share one window and one channel, so each must leave the channel empty for the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        auto m = rx.try_recv();
        ASSERT_TRUE(m);
        c.check(*m);
        EXPECT_FALSE(rx.try_recv());
    }
}

// The texts typed in the settings, the composer and the console are two-way too: each edit
// shows at once and an older snapshot does not write over it.
TEST(MainWindow, NewlyWiredTextsKeepTheirTyping) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    // One two-way text: how it is typed, which field a snapshot writes, and how the shown text is
    // read. A wrong pairing of callback and field shows as an older text getting through or a
    // clearing that has no effect.
    struct Field {
        std::function<void(const QString&)> type;
        ui::TwoWay field;
        std::function<QString()> shown;
    };
    const Field fields[] = {
        {[&](const QString& t) { w.conversation()->composer_text_edited(t); }, ui::TwoWay::composer_text, [&] { return w.conversation()->composer_text(); }},
        {[&](const QString& t) { w.user_settings()->profile_bio_edited(t); }, ui::TwoWay::profile_edit_bio, [&] { return w.user_settings()->profile_edit_bio(); }},
        {[&](const QString& t) { w.user_settings()->bot_name_changed(t); }, ui::TwoWay::bot_name, [&] { return w.user_settings()->bot_name(); }},
        {[&](const QString& t) { w.home()->group_name_changed(t); }, ui::TwoWay::group_name, [&] { return w.home()->group_name(); }},
        {[&](const QString& t) { w.admin()->admin_custom_days_edited(t); }, ui::TwoWay::admin_custom_days_text,
         [&] { return w.admin()->admin_custom_days_text(); }},
    };
    for (const auto& f : fields) {
        // Edits are counted per field, so this is edit 1 for every entry, although they share one
        // window.
        f.type(QStringLiteral("ab"));
        EXPECT_EQ(f.shown(), QStringLiteral("ab"));
        // Takes the posted edit out of the channel, so the next field's check cannot be met by
        // this one's message.
        ASSERT_TRUE(rx.try_recv());
        w.write_two_way(f.field, QStringLiteral("a"), {0, 0});  // the state has not taken the edit
        EXPECT_EQ(f.shown(), QStringLiteral("ab"));
        // Edit 1 is taken and the second number is new, so the empty text replaces what was typed.
        w.write_two_way(f.field, QString(), {1, 1});  // the state emptied it (sent, saved, created)
        EXPECT_EQ(f.shown(), QString());
    }
}

// The window's lifetime, search and dismissal callbacks, where the payload is not a plain copy.
TEST(MainWindow, SearchDismissAndSwitchCallbacksBuildTheirPayloads) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    // Takes one message, or records a failure and gives a default one, so a missing message does
    // not end in an empty optional being read.
    const auto next = [&] {
        auto m = rx.try_recv();
        EXPECT_TRUE(m);
        return m ? std::move(*m) : q::StateMsg{};
    };
    w.search()->jump_to_search_result(3);
    EXPECT_EQ(std::get<msg::JumpToSearchResult>(std::get<q::LinksMsg>(next())).index, 3u);
    // A negative row is sign-extended, so it is past every hit.
    w.search()->jump_to_search_result(-1);
    // The int -1 widens to an unsigned 64-bit value with all bits set, so the receiver's range
    // check can reject it like any index that is too large.
    EXPECT_EQ(std::get<msg::JumpToSearchResult>(std::get<q::LinksMsg>(next())).index, ~std::uint64_t{0});
    // The spaces at both ends must survive: the callback does not trim the query.
    w.search()->message_search_changed(QStringLiteral(" h\u00e9 "));
    EXPECT_EQ(std::get<msg::MessageSearchChanged>(std::get<q::LinksMsg>(next())).text, " h\u00e9 ");
    w.server_settings()->server_settings_show_invite_qr();
    // The message carries a number and not a bool, so showing is checked as 1 and hiding as 0.
    EXPECT_EQ(std::get<msg::SetInviteQrShown>(std::get<q::ServersMsg>(next())).shown, 1);
    w.server_settings()->server_settings_hide_invite_qr();
    EXPECT_EQ(std::get<msg::SetInviteQrShown>(std::get<q::ServersMsg>(next())).shown, 0);
    w.close_topmost();
    EXPECT_TRUE(std::holds_alternative<msg::CloseTopmost>(std::get<q::WindowMsg>(next())));
    w.user_settings()->check_for_updates();
    EXPECT_TRUE(std::holds_alternative<msg::CheckForUpdates>(std::get<q::WindowMsg>(next())));
    EXPECT_FALSE(rx.try_recv());
}

// The voice, call, screen-share and scan-dialog callbacks: the variant each posts, the volume and
// the source id passed on as given (the reducer decides), and the two microphone switches alike.
TEST(MainWindow, CallVoiceShareAndScanCallbacksBuildTheirPayloads) {
    gui_app();
    auto [tx, rx] = q::runtime::make_channel<q::StateMsg>();
    ui::MainWindow w(tx);
    const auto s = [](const char* t) { return QString::fromUtf8(t); };
    using Check = std::function<void(const q::StateMsg&)>;
    // The argument is passed for its type alone; its value is never looked at. The inner lambda
    // needs no capture, because decltype does not evaluate the name.
    const auto calls = [](auto variant) {
        return Check([](const q::StateMsg& m) {
            EXPECT_TRUE(std::holds_alternative<decltype(variant)>(std::get<q::CallsMsg>(m)));
        });
    };
    // The captured pointer is to a string literal, which lives as long as the program, so copying
    // the pointer is enough for a check that runs later.
    const auto volume = [](const char* user, float v) {
        return Check([=](const q::StateMsg& m) {
            const auto& r = std::get<msg::SetPeerVolume>(std::get<q::CallsMsg>(m));
            EXPECT_EQ(r.user_id, user);
            EXPECT_EQ(r.volume, v);
        });
    };
    // The id is compared as it was given, so a source that makes no sense must not be dropped or
    // altered on the way.
    const auto source = [](const char* id) {
        return Check([=](const q::StateMsg& m) {
            EXPECT_EQ(std::get<msg::PickShareSource>(std::get<q::CallsMsg>(m)).source_id, id);
        });
    };
    // The scan dialog belongs to the servers group although its cases stand among the calls, so it
    // needs a check of its own.
    const auto servers = [](auto variant) {
        return Check([](const q::StateMsg& m) {
            EXPECT_TRUE(std::holds_alternative<decltype(variant)>(std::get<q::ServersMsg>(m)));
        });
    };
    // The volumes 7.5 and -1.0 must not be clamped here. Both microphone callbacks must post the
    // same toggle, and declining posts the general RespondCall. The source ids include an empty
    // one, which is still sent.
    const struct {
        const char* what;
        std::function<void()> call;
        Check check;
    } cases[] = {
        {"join the voice room", [&] { w.call()->join_voice(); }, calls(msg::JoinVoice{})},
        {"leave it", [&] { w.call()->leave_voice(); }, calls(msg::LeaveVoice{})},
        {"a volume above the range passes unchanged", [&] { w.call()->set_peer_volume(s("u1"), 7.5); }, volume("u1", 7.5f)},
        {"a negative volume passes unchanged", [&] { w.call()->set_peer_volume(s("u2"), -1.0); }, volume("u2", -1.0f)},
        {"the call peer's volume", [&] { w.call()->set_peer_volume(s("*"), 1.3); }, volume("*", 1.3f)},
        {"call", [&] { w.call()->start_call(); }, calls(msg::StartCall{})},
        {"accept", [&] { w.call()->accept_incoming_call(); }, calls(msg::AcceptIncomingCall{})},
        {"decline", [&] { w.call()->decline_call(); }, calls(msg::RespondCall{})},
        {"hang up", [&] { w.call()->end_call(); }, calls(msg::EndCall{})},
        {"the microphone switch", [&] { w.call()->toggle_mic_mute(); }, calls(msg::ToggleMicMute{})},
        {"the other microphone switch", [&] { w.call()->call_bar_toggle_mute(); }, calls(msg::ToggleMicMute{})},
        {"mute all", [&] { w.call()->mute_all(); }, calls(msg::ToggleMuteAll{})},
        {"the output switch", [&] { w.call()->toggle_output_mute(); }, calls(msg::ToggleOutputMute{})},
        {"the share picker", [&] { w.call()->toggle_screen_share_picker(); }, calls(msg::ToggleSharePicker{})},
        {"a screen", [&] { w.call()->pick_share_source(s("monitor:1")); }, source("monitor:1")},
        {"an unreadable source is sent as it is", [&] { w.call()->pick_share_source(s("tab:é")); }, source("tab:é")},
        {"an empty source is sent too", [&] { w.call()->pick_share_source(QString()); }, source("")},
        {"stop sharing", [&] { w.call()->stop_sharing(); }, calls(msg::StopSharing{})},
        {"enlarge the stream", [&] { w.call()->toggle_stream_enlarged(); }, calls(msg::ToggleStreamEnlarged{})},
        {"mute the stream", [&] { w.call()->toggle_stream_muted(); }, calls(msg::ToggleStreamMuted{})},
        {"system audio", [&] { w.call()->toggle_system_audio(); }, calls(msg::ToggleSystemAudio{})},
        {"open the scan dialog", [&] { w.home()->open_scan_invite(); }, servers(msg::OpenInviteScanner{})},
        {"close it", [&] { w.home()->close_scan_invite(); }, servers(msg::CloseInviteScanner{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.call();
        auto m = rx.try_recv();
        // An ASSERT in a loop leaves the whole test, so the cases after a silent callback are not
        // run.
        ASSERT_TRUE(m);
        c.check(*m);
        EXPECT_FALSE(rx.try_recv());
    }
}
