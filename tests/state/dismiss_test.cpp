// The dismiss key: one layer per press, in a fixed order from the innermost, until nothing is
// left open.
#include <gtest/gtest.h>

#include <functional>

#include "loop_harness.hpp"
#include "one_account.hpp"
#include "state/update/reduce.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
using quorvane::testing::LoopHarness;

namespace {

// Built anew for each press, so the direct reduce calls and the loop's posts further down send the
// same message.
q::StateMsg dismiss() { return q::StateMsg{q::WindowMsg{msg::CloseTopmost{}}}; }

// A layer is described by how to open it and how to tell that it is open. Several entries set two
// fields and join them with "or" in is_open, so such a layer counts as closed when both are back
// to empty: message search needs the flag cleared and the query "hi" gone.
struct Layer {
    const char* name;
    // Writes the state directly, with no message reduced. The entries write separate fields, which
    // is what lets one state hold them all at once.
    std::function<void(q::AppState&)> open;
    // Has to read false once the layer is closed, leftover text included, because both table tests
    // take false as proof of the close.
    std::function<bool(const q::AppState&)> is_open;
};

// Every layer, in the order the key closes them.
const std::vector<Layer>& layers() {
    // Built on the first call and shared by the two table tests. The position of an entry is its
    // meaning: the entry at index 3 is the one the fourth press must close, so a new layer belongs
    // at its place in the closing order and not at the end.
    static const std::vector<Layer> table = {
        {"message search", [](auto& s) { s.search.message_search_open = true; s.search.message_search_query = "hi"; },
         [](auto& s) { return s.search.message_search_open || !s.search.message_search_query.empty(); }},
        {"mention suggestions", [](auto& s) { s.conversations.mention_suggestions = {"ann"}; },
         [](auto& s) { return !s.conversations.mention_suggestions.empty(); }},
        {"image viewer", [](auto& s) { s.conversations.image_viewer_key = "vaultmedia:m1"; },
         [](auto& s) { return s.conversations.image_viewer_key.has_value(); }},
        {"clear chat confirmation", [](auto& s) { s.conversations.clear_chat_confirm = true; },
         [](auto& s) { return s.conversations.clear_chat_confirm; }},
        {"edit", [](auto& s) { s.conversations.editing_message_id = "m2"; s.conversations.composer_text = "draft"; },
         [](auto& s) { return s.conversations.editing_message_id || !s.conversations.composer_text.empty(); }},
        {"reply", [](auto& s) { s.conversations.reply_target = q::ReplyTarget{"m3", "Ann", "hi"}; },
         [](auto& s) { return s.conversations.reply_target.has_value(); }},
        {"attachment", [](auto& s) { s.conversations.composer_attachment = q::ComposerAttachment{{1}, "image/png"}; },
         [](auto& s) { return s.conversations.composer_attachment.has_value(); }},
        {"group creation", [](auto& s) { s.conversations.group_create_open = true; s.conversations.group_error = q::GroupLine{}; },
         [](auto& s) { return s.conversations.group_create_open || s.conversations.group_error; }},
        {"create channel", [](auto& s) { s.servers.create_channel_open = true; s.servers.new_channel_name = "general"; },
         [](auto& s) { return s.servers.create_channel_open || !s.servers.new_channel_name.empty(); }},
        {"profile card", [](auto& s) { s.profile.profile_error = q::client::Failure{q::client::Failure::Kind::Local, "gone"}; },
         [](auto& s) { return s.profile.profile_card || s.profile.profile_error; }},
        {"user settings", [](auto& s) { s.settings_window.user_settings_open = true; },
         [](auto& s) { return s.settings_window.user_settings_open; }},
        {"server settings", [](auto& s) { s.servers.server_settings_open = true; s.servers.confirm_delete_server = true; },
         [](auto& s) { return s.servers.server_settings_open || s.servers.confirm_delete_server; }},
        {"user detail", [](auto& s) { s.admin.admin_user_detail = q::api::AdminUserInfo{}; },
         [](auto& s) { return s.admin.admin_user_detail.has_value(); }},
        {"admin section", [](auto& s) { s.navigation.section = q::SectionAdmin; s.admin.admin_user_search = "bob"; },
         [](auto& s) { return s.navigation.section != q::SectionDirect || !s.admin.admin_user_search.empty(); }},
        {"toast", [](auto& s) { s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "Saved")); }, [](auto& s) { return q::testing::shown_toast(s).has_value(); }},
        {"friends filter", [](auto& s) { s.friends.friends_filter = "al"; },
         [](auto& s) { return !s.friends.friends_filter.empty(); }},
        {"error line", [](auto& s) { s.conversations.chat_line = q::ChatLine{q::ChatCause::SendFailed, "x"}; },
         [](auto& s) { return s.conversations.chat_line.has_value(); }},
    };
    return table;
}

}  // namespace

// Opens all the layers on one state and presses the key once per layer, comparing the whole table
// after each press.
TEST(Dismiss, ClosesOneLayerPerPressInOrder) {
    q::AppState s;
    for (const auto& l : layers()) l.open(s);
    for (std::size_t press = 0; press < layers().size(); ++press) {
        q::update::reduce(s, dismiss());
        // After the press with index 2 the layers 0 to 2 must be closed and those from 3 on still
        // open. Checking the whole table each time catches a press that closes two layers as well
        // as one that closes them out of order.
        for (std::size_t i = 0; i < layers().size(); ++i)
            EXPECT_EQ(layers()[i].is_open(s), i > press) << "press " << press + 1 << ": " << layers()[i].name;
    }
    q::update::reduce(s, dismiss());  // nothing left: nothing changes
    // The admin entry had moved the section away, so this shows that its press led back to direct
    // messages and that the extra press left it there.
    EXPECT_EQ(s.navigation.section, q::SectionDirect);
}

// Each layer gets a fresh state, so a close that works just because another layer is open, or was
// closed before it, fails here.
TEST(Dismiss, EachLayerAloneIsClosedByOnePress) {
    for (const auto& l : layers()) {
        q::AppState s;
        l.open(s);
        q::update::reduce(s, dismiss());
        EXPECT_FALSE(l.is_open(s)) << l.name;
    }
    // The admin section with no detail open goes back to direct messages and keeps the toast.
    q::AppState s;
    // Set without the search text the table's entry adds: the section by itself must be enough to
    // take the press.
    s.navigation.section = q::SectionAdmin;
    // The toast comes right after the admin section in the closing order, so a press that closed
    // both, or chose the toast first, would show below.
    s.set_toast(q::said_toast(q::ToastCause::StoreNotice, "Saved"));
    q::update::reduce(s, dismiss());
    EXPECT_EQ(s.navigation.section, q::SectionDirect);
    EXPECT_TRUE(q::testing::shown_toast(s));
}

// Through the real loop: layers opened by the user's own actions close in the same order.
TEST(Dismiss, TheLoopClosesWhatTheUserOpenedInnermostFirst) {
    LoopHarness h(q::testing::one_account::options());
    ASSERT_TRUE(q::testing::one_account::sign_in(h));

    // A toast would sit between the filter and the error line; it expires by itself, so the
    // walk starts without one.
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return !q::testing::shown_toast(s); }, std::chrono::seconds(20)));
    // The layers are opened from the outermost to the innermost, the reverse of the order they
    // close in. A failed report is what puts up the error line here.
    h.post(q::StateMsg{q::MessagesMsg{msg::ReportMessageDone{q::client::Failure{q::client::Failure::Kind::Refused, "409: Report failed", 409, "Report failed"}}}});  // the error line
    // This fills the friends filter, which the list below reads back as non-empty.
    h.post(q::StateMsg{q::FriendsMsg{msg::MainViewInput5Changed{"al"}}});
    h.post(q::StateMsg{q::ConversationsMsg{msg::ToggleGroupCreate{}}});
    h.post(q::StateMsg{q::MessagesMsg{msg::ReplyToMessage{"m1", "Ann", "hi"}}});
    // This sets the key of the image viewer, so the viewer counts as open without any picture
    // being loaded by the test.
    h.post(q::StateMsg{q::MessagesMsg{msg::MainViewInput4Changed{"vaultmedia:m1"}}});
    h.post(q::StateMsg{q::LinksMsg{msg::OpenMessageSearch{}}});
    // A part of the table above in the same relative order, limited to layers that messages can
    // open here. The index is again the press that closes the layer.
    const std::vector<std::pair<const char*, std::function<bool(const q::AppState&)>>> open = {
        {"search", [](const q::AppState& s) { return s.search.message_search_open; }},
        {"image viewer", [](const q::AppState& s) { return s.conversations.image_viewer_key.has_value(); }},
        {"reply", [](const q::AppState& s) { return s.conversations.reply_target.has_value(); }},
        {"group creation", [](const q::AppState& s) { return s.conversations.group_create_open; }},
        {"friends filter", [](const q::AppState& s) { return !s.friends.friends_filter.empty(); }},
        {"error line", [](const q::AppState& s) { return s.conversations.chat_line.has_value(); }},
    };
    // The search was posted last, so once it is open the messages posted before it have been
    // reduced too, and the walk starts with all six layers up.
    ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return open[0].second(s); }));
    for (std::size_t press = 0; press < open.size(); ++press) {
        h.post(dismiss());
        // Posting returns before the message is reduced, so the test waits for the layer to go
        // before it reads the others. A layer that stays open ends the test, since later presses
        // would be counted against the wrong layer.
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return !open[press].second(s); })) << open[press].first;
        // Looks just at the layers further out; the ones before this press have already been seen
        // to close.
        for (std::size_t i = press + 1; i < open.size(); ++i)
            EXPECT_TRUE(h.read(open[i].second)) << "after closing " << open[press].first << ": " << open[i].first;
    }
}
