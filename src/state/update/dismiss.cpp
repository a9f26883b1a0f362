// The dismiss key: one press closes one layer, the innermost first, so repeated presses walk
// down the list until nothing is left open.
#include <array>

#include "state/update/conversation_handlers.hpp"
#include "state/update/window_area.hpp"

namespace quorvane::update {

namespace {

// Pairs the test for a showing layer with the action that takes it down. Plain function pointers
// let the constexpr table mix named functions with lambdas, as long as those lambdas capture
// nothing.
struct Layer {
    bool (*open)(const AppState&);
    // Has to change what the entry's test reads: an entry whose test stayed true would be picked
    // again at the next press, and the layers after it would never be reached.
    void (*close)(AppState&);
};

// Shared by the detail's own entry and the one that leaves the admin section.
void close_admin_detail(AppState& s) {
    s.admin.admin_user_detail.reset();
    s.admin.admin_detail_wanted.clear();
}

// In the order they are closed.
constexpr auto layers = std::to_array<Layer>({
    {[](const AppState& s) { return s.search.message_search_open; }, close_message_search},
    {[](const AppState& s) { return !s.conversations.mention_suggestions.empty(); },
     [](AppState& s) { s.conversations.mention_suggestions.clear(); }},
    {[](const AppState& s) { return s.conversations.image_viewer_key.has_value(); },
     [](AppState& s) { s.conversations.image_viewer_key.reset(); }},
    {[](const AppState& s) { return s.conversations.clear_chat_confirm; },
     [](AppState& s) { s.conversations.clear_chat_confirm = false; }},
    {[](const AppState& s) { return s.calls.share.share_picker_open; },
     [](AppState& s) { s.calls.share.share_picker_open = false; }},
    // Abandoning an edit empties the composer it filled.
    {[](const AppState& s) { return s.conversations.editing_message_id.has_value(); },
     [](AppState& s) {
         auto& c = s.conversations;
         // An edit comes before the reply and the attachment: with an edit and a reply target both
         // set, the first press ends the edit and the second drops the reply.
         c.editing_message_id.reset();
         c.composer_text.clear();
         c.mention_suggestions.clear();
     }},
    {[](const AppState& s) { return s.conversations.reply_target.has_value(); },
     [](AppState& s) { s.conversations.reply_target.reset(); }},
    {[](const AppState& s) { return s.conversations.composer_attachment.has_value(); },
     [](AppState& s) { s.conversations.composer_attachment.reset(); }},
    {[](const AppState& s) { return s.conversations.group_create_open; },
     [](AppState& s) {
         s.conversations.group_create_open = false;
         // The test reads only the open flag, so an error left here would not be cleared by a
         // later press.
         s.conversations.group_error.reset();
     }},
    {[](const AppState& s) { return s.servers.create_channel_open; },
     [](AppState& s) {
         s.servers.create_channel_open = false;
         s.servers.new_channel_name.clear();
     }},
    {[](const AppState& s) { return s.peer.comparing_code.has_value(); },
     [](AppState& s) { s.peer.comparing_code.reset(); }},
    {[](const AppState& s) { return s.profile.profile_card || s.profile.profile_error || s.profile.profile_requested; },
     [](AppState& s) { s.profile = {}; }},
    {[](const AppState& s) { return s.settings_window.user_settings_open; },
     [](AppState& s) { s.settings_window.user_settings_open = false; }},
    {[](const AppState& s) { return s.servers.server_settings_open; },
     [](AppState& s) {
         s.servers.server_settings_open = false;
         // The confirmation has no entry of its own, so one press takes it down together with the
         // settings.
         s.servers.confirm_delete_server = false;
     }},
    {[](const AppState& s) { return s.admin.admin_user_detail.has_value(); }, close_admin_detail},
    {[](const AppState& s) { return s.navigation.section == SectionAdmin; },
     [](AppState& s) {
         s.navigation.section = SectionDirect;
         s.admin.admin_user_search.clear();
         // The detail entry comes earlier, so the detail itself is already empty here, but
         // admin_detail_wanted can still be set without one.
         close_admin_detail(s);
     }},
    {[](const AppState& s) { return s.toast.toast.has_value(); }, [](AppState& s) { s.next_toast(); }},
    {[](const AppState& s) { return !s.friends.friends_filter.empty(); },
     [](AppState& s) { s.friends.friends_filter.clear(); }},
    {[](const AppState& s) { return s.conversations.chat_line.has_value(); },
     [](AppState& s) { s.conversations.chat_line.reset(); }},
});

}  // namespace

// Closes at most one layer; with none open, the conversation is still marked read.
Effect dismiss_top_layer(AppState& state) {
    for (const auto& layer : layers) {
        if (!layer.open(state)) continue;
        layer.close(state);
        // Without this, one press would go on to close the open layers further down too.
        break;
    }
    // A closed layer may give the open conversation its place on screen back (the staff console
    // leaves for the direct messages): what came meanwhile is read now.
    return mark_shown_conversation_read(state);
}

}  // namespace quorvane::update
