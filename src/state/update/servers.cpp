// The server area's reducer: the rail, the invite code's copies and QR code, member mutes. The
// add-server dialog is server_joining.cpp, the channels server_channels.cpp, the server settings
// window server_settings.cpp.
#include "state/conversation_opening.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/calls.hpp"
#include "state/msg/servers.hpp"
#include "state/update/member_presence.hpp"
#include "state/update/area.hpp"
#include "state/update/conversation_handlers.hpp"
#include "state/update/server_area.hpp"
#include "state/update/server_handlers.hpp"
#include "util/invite_link.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;

// Handlers change the state in place and return what is left to do as an Effect. Effect::none()
// means the state change was the whole answer.
struct ServersHandlers : ServerAreaHandlers {
    // --- The rail.

    Effect operator()(msg::SelectServer& m) {
        // The user's own choice: nothing waited for takes the view away later.
        s.server_to_open.reset();
        // Both waiting targets are dropped before the id is looked at, so even a repeated or
        // unknown choice cancels them.
        s.channel_to_open.reset();
        // Choosing the server already selected must not go through the clearing below: its
        // channels, members and half-typed inputs stay, and only the section and the add-server
        // view change.
        if (s.selected_server_id == m.server_id) {
            s.add_server_open = false;
            state.navigation.section = SectionServer;
            return Effect::none();
        }
        // An id that is not in the list ends here with the previous server still selected and its
        // data untouched.
        const api::Server* server = find_server(s, m.server_id);
        if (!server) return Effect::none();
        s.selected_server_id = server->server_id;
        s.add_server_open = false;
        // The editable name and slug start from the newly chosen server's own values, so text
        // typed for the previous one cannot be carried over to it.
        s.server_name_input = server->name;
        s.custom_slug_input = server->custom_slug;
        s.channels.clear();
        s.create_channel_open = false;
        s.new_channel_name.clear();
        s.server_error.reset();
        s.server_settings_open = false;
        s.confirm_delete_server = false;
        s.server_settings_tab = 0;
        s.server_stats.reset();
        s.members.clear();
        // Runs once the new selection and the emptied member list are in place, the same order as
        // in the other two places that leave a server.
        follow_member_list(state);
        forget_rows_in_view(s);
        s.roles.clear();
        // The rights held in the previous server must not offer its actions here before this
        // server's own arrive.
        s.my_permissions = 0;
        s.renaming_channel_id.reset();
        s.channel_rename_input.clear();
        state.navigation.section = SectionServer;
        return Effect::none();
    }
    Effect operator()(msg::MembersInView& m) { return members_in_view(state, std::move(m.user_ids)); }
    // Leaves no server selected, so choosing the same server again later takes the full path of
    // SelectServer and not its early return.
    Effect operator()(msg::ShowDirectMessages&) {
        s.server_to_open.reset();
        s.channel_to_open.reset();
        s.selected_server_id.reset();
        s.channels.clear();
        s.members.clear();
        follow_member_list(state);
        forget_rows_in_view(s);
        s.roles.clear();
        s.add_server_open = false;
        s.server_settings_open = false;
        state.navigation.section = SectionDirect;
        // Called after the section has changed, so the state already stands on direct messages
        // when the shown conversation is worked out.
        return mark_shown_conversation_read(state);
    }
    Effect operator()(msg::CopyInviteCode& m) { return copy(ToastCause::InviteCodeCopied, std::move(m.code)); }
    Effect operator()(msg::CopyInviteLink& m) {
        return copy(ToastCause::InviteLinkCopied, util::invite_link(m.code));
    }

    // --- Member mutes.

    Effect operator()(msg::MuteMember& m) {
        if (!admin_target()) return Effect::none();
        // Zero and negative durations stop here with a message. The check has to come before the
        // conversion below, because an unsigned number cannot hold a negative one.
        if (m.hours <= 0) return refuse("Server mute must be temporary");
        auto call = on_selected(ServerTask::MuteMember);
        // The duration is kept in the call and also sent as an argument from that same number: 24
        // hours is stored as 24 and sent as 24.0.
        call.number = static_cast<std::uint32_t>(m.hours);
        with(call, "userId", BackendValue(std::move(m.user_id)));
        return start(with(call, "durationHours", BackendValue(static_cast<double>(call.number))));
    }
    Effect operator()(msg::UnmuteMember& m) {
        if (!admin_target()) return Effect::none();
        auto call = on_selected(ServerTask::UnmuteMember);
        return start(with(call, "userId", BackendValue(std::move(m.user_id))));
    }
    Effect operator()(msg::MemberMuteDone& m) {
        // A failure takes the same route as a refused duration. Only a success clears an earlier
        // server error.
        if (m.error) return refuse(*m.error);
        state.set_toast(said_toast(ToastCause::MemberMuted, m.text));
        s.server_error.reset();
        return Effect::none();
    }

    // --- The invite QR code.

    Effect operator()(msg::SetInviteQrShown& m) {
        s.invite_qr_shown = m.shown != 0;
        return Effect::none();
    }
};

//! The add-server dialog's handlers, the channels' and the settings window's compile in their
//! own files.
struct AllServerHandlers : ServersHandlers, ServerJoiningHandlers, ServerSettingsHandlers, ServerChannelsHandlers {
    using ServersHandlers::operator();
    using ServerJoiningHandlers::operator();
    using ServerSettingsHandlers::operator();
    using ServerChannelsHandlers::operator();
};

}  // namespace

// Takes the user out of the selected server and back to direct messages, with the given toast as
// the explanation. The channel list is the only link from a conversation or call to this server,
// so it is read first and cleared later.
Effect leave_gone_server(AppState& state, const Toast& why) {
    auto& s = state.servers;
    const auto of_server = [&](const std::optional<std::string>& id) {
        return id && std::ranges::find(s.channels, *id, &api::Channel::conversation_id) != s.channels.end();
    };
    auto& c = state.conversations;
    // Worked out now and used by the last line: once the channels are cleared, of_server would
    // answer false for every id.
    const bool in_room = of_server(state.voice.voice_channel_id);
    // A selected conversation outside this server's channels, such as a direct one, stays open.
    if (of_server(c.selected_conversation_id)) close_conversation_view(c);
    s.selected_server_id.reset();
    s.server_settings_open = false;
    s.confirm_delete_server = false;
    s.channels.clear();
    s.members.clear();
    follow_member_list(state);
    s.roles.clear();
    s.my_permissions = 0;
    // The permission editor's selection, its loaded entries and the saves still queued all refer
    // to channels and roles of this server, so they go with it.
    s.overwrite_channel_id.reset();
    s.overwrite_role_id.reset();
    s.overwrites.clear();
    s.overwrite_saves_waiting.clear();
    s.renaming_channel_id.reset();
    state.navigation.section = SectionDirect;
    state.set_toast(why);
    // Leaving the call is sent on as a message to the calls area and not done here. A call held
    // outside this server's channels goes on.
    return in_room ? emit_message(CallsMsg{msg::LeaveVoice{}}) : Effect::none();
}

Effect reduce_servers(AppState& state, ServersMsg msg) {
    // One brace group for each base, in the order of the base list, all bound to the same state.
    // The message is visited as a named variable, so handlers take it by plain reference and may
    // move its contents out.
    return std::visit(AllServerHandlers{{{state}}, {{state}}, {{state}}, {{state}}}, msg);
}

}  // namespace quorvane::update
