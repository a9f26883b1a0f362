// The server area: the rail and the add-server dialog, channels and the create-channel form,
// the server settings window (name, description, icon, custom URL, invites, members, welcome
// channel, ownership, deletion), member mutes and channel administration.
#include "state/conversation_opening.hpp"
#include "state/image_effects.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/calls.hpp"
#include "state/msg/picked_image.hpp"
#include "state/msg/servers.hpp"
#include "state/read_typing_effects.hpp"
#include "state/update/area.hpp"
#include "state/update/server_area.hpp"
#include "util/invite_link.hpp"
#include "util/shell_text.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;

constexpr std::size_t max_icon_bytes = 2'097'152;

struct ServersHandlers {
    AppState& state;
    ServersState& s = state.servers;

    // --- The rail and the add-server dialog.

    Effect operator()(msg::SelectServer& m) {
        if (s.selected_server_id == m.server_id) {
            s.add_server_open = false;
            state.navigation.section = SectionServer;
            return Effect::none();
        }
        const api::Server* server = find_server(s, m.server_id);
        if (!server) return Effect::none();
        s.selected_server_id = server->server_id;
        s.add_server_open = false;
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
        s.roles.clear();
        // The rights held in the previous server must not offer its actions here before this
        // server's own arrive.
        s.my_permissions = 0;
        s.renaming_channel_id.reset();
        s.channel_rename_input.clear();
        state.navigation.section = SectionServer;
        return Effect::none();
    }
    Effect operator()(msg::ShowDirectMessages&) {
        s.selected_server_id.reset();
        s.channels.clear();
        s.members.clear();
        s.roles.clear();
        s.add_server_open = false;
        s.server_settings_open = false;
        state.navigation.section = SectionDirect;
        return Effect::none();
    }
    Effect operator()(msg::OpenAddServer&) {
        s.add_server_open = !s.add_server_open;
        // The texts stay for the next opening; a notice of the last attempt does not.
        if (s.add_server_open) s.server_error.reset();
        return Effect::none();
    }
    Effect operator()(msg::NewServerNameChanged& m) { return store(s.new_server_name, m.text); }
    Effect operator()(msg::JoinCodeChanged& m) { return store(s.join_code, m.text); }
    Effect operator()(msg::CreateServer&) {
        if (!can_call(state)) return Effect::none();
        std::string name = trimmed(s.new_server_name);
        if (name.empty()) return prompt("Enter a server name");
        auto call = server_call(state, ServerTask::CreateServer);
        return start(with(call, "name", BackendValue(std::move(name))));
    }
    Effect operator()(msg::ServerCreated& m) {
        if (m.error) return refuse(*m.error);
        s.new_server_name.clear();
        s.server_error.reset();
        s.add_server_open = false;
        state.set_toast("Server created");
        return Effect::none();
    }
    Effect operator()(msg::JoinServer&) {
        if (!can_call(state)) return Effect::none();
        std::string code = util::invite_code_from_text(s.join_code);
        if (code.empty()) return Effect::none();
        auto call = server_call(state, ServerTask::JoinByInviteCode);
        return start(with(call, "inviteCode", BackendValue(std::move(code))));
    }
    Effect operator()(msg::JoinServerDone& m) {
        if (m.error) return refuse(*m.error);
        s.join_code.clear();
        s.server_error.reset();
        s.add_server_open = false;
        state.set_toast("Joined server");
        return Effect::none();
    }

    // --- The invite scanner. Opening and closing start afresh; the add-server dialog stays.

    Effect operator()(msg::DialogAction2&) {
        s.scan_open = true;
        clear_scan();
        return Effect::none();
    }
    Effect operator()(msg::DialogAction3&) {
        s.scan_open = false;
        clear_scan();
        return Effect::none();
    }
    // The camera's reports count only while its scan is wanted: one already on its way when the
    // user closed the scanner (or after its failure) must not show, and a code must not join.
    Effect operator()(msg::InviteScanEvent1& m) {
        if (!scanning()) return Effect::none();
        s.scan_frame = std::make_shared<const std::vector<std::uint8_t>>(std::move(m.picture));
        return Effect::none();
    }
    Effect operator()(msg::InviteScanEvent2& m) {
        if (!scanning()) return Effect::none();
        s.scan_frame.reset();
        s.scan_error = std::move(m.error);
        return Effect::none();
    }
    // The read code joins as the user's "Join" would, in the next step.
    Effect operator()(msg::InviteScanned& m) {
        if (!scanning()) return Effect::none();
        s.scan_open = false;
        clear_scan();
        s.join_code = std::move(m.text);
        return emit_message(ServersMsg{msg::JoinServer{}});
    }
    void clear_scan() {
        s.scan_frame.reset();
        s.scan_error.reset();
    }
    bool scanning() const { return s.scan_open && !s.scan_error; }

    Effect operator()(msg::CopyInviteCode& m) { return copy("Invite code copied", std::move(m.code)); }
    Effect operator()(msg::CopyInviteLink& m) {
        return copy("Invite link copied", util::invite_link(m.code));
    }

    // --- Channels and the create-channel form.

    Effect operator()(msg::SelectChannel& m) {
        auto it = std::ranges::find(s.channels, m.channel_id, &api::Channel::conversation_id);
        if (it == s.channels.end()) return Effect::none();
        const api::Channel channel = *it;
        Effect withdrawn = withdraw_typing(state);
        open_conversation_view(state, {channel.conversation_id, channel.channel_type == "voice" ? "voice" : "channel",
                                       std::nullopt, channel.name});
        std::vector<Effect> batch;
        batch.push_back(std::move(withdrawn));
        batch.push_back(conversation_store_effect(state));
        batch.push_back(mark_read_effect(state, channel.conversation_id));
        batch.push_back(group_key_effect(state));
        // A voice channel also joins its room, unless the user is in that room already.
        if (channel.channel_type == "voice" && state.voice.voice_channel_id != channel.conversation_id)
            batch.push_back(emit_message(CallsMsg{msg::JoinVoice{}}));
        return Effect::batch(std::move(batch));
    }
    Effect operator()(msg::OpenCreateChannel&) {
        s.create_channel_open = !s.create_channel_open;
        if (!s.create_channel_open) return Effect::none();
        s.new_channel_name.clear();
        s.new_channel_voice = false;
        s.new_channel_category.reset();
        s.server_error.reset();
        return emit_message(ServersMsg{msg::LoadCategories{}});
    }
    Effect operator()(msg::NewChannelNameChanged& m) {
        s.new_channel_name = s.new_channel_voice ? std::move(m.text) : util::slugify(m.text);
        return Effect::none();
    }
    Effect operator()(msg::CreateChannel&) {
        if (!can_call(state) || !s.selected_server_id) return Effect::none();
        std::string name = trimmed(s.new_channel_name);
        if (!s.new_channel_voice) {
            const auto first = name.find_first_not_of('-');
            name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('-') - first + 1);
        }
        if (name.empty()) return prompt("Enter a channel name");
        auto call = server_call(state, ServerTask::CreateChannel);
        with(call, "serverId", BackendValue(*s.selected_server_id));
        with(call, "name", BackendValue(std::move(name)));
        with(call, "channelType", BackendValue(s.new_channel_voice ? "voice" : "text"));
        if (s.new_channel_category && !s.new_channel_category->empty())
            with(call, "categoryId", BackendValue(*s.new_channel_category));
        return start(std::move(call));
    }
    Effect operator()(msg::ChannelCreated& m) {
        if (m.error) return refuse(*m.error);
        s.create_channel_open = false;
        s.new_channel_voice = false;
        s.new_channel_name.clear();
        s.new_channel_category.reset();
        s.server_error.reset();
        return Effect::none();
    }
    Effect operator()(msg::LoadCategories&) {
        if (!can_call(state)) return Effect::none();
        if (!s.selected_server_id) {
            s.channel_categories.clear();
            return Effect::none();
        }
        auto call = on_selected(ServerTask::ListCategories);
        return start(std::move(call));
    }
    Effect operator()(msg::CategoriesLoaded& m) {
        if (s.selected_server_id == m.server_id) s.channel_categories = std::move(m.categories);
        return Effect::none();
    }
    Effect operator()(msg::DialogInputChanged& m) {
        s.new_channel_category = m.text.empty() ? std::nullopt : std::optional(std::move(m.text));
        return Effect::none();
    }

    // --- The server settings window.

    Effect operator()(msg::OpenServerSettings&) {
        s.server_settings_open = !s.server_settings_open;
        s.server_settings_tab = 0;
        s.confirm_delete_server = false;
        s.confirm_delete_channel_id.reset();
        s.renaming_channel_id.reset();
        s.channel_rename_input.clear();
        s.server_error.reset();
        if (!s.server_settings_open) return Effect::none();
        s.create_channel_open = false;
        s.new_channel_voice = false;
        s.new_channel_name.clear();
        const api::Server* server = selected_server(state);
        if (!server) return Effect::none();
        s.server_name_input = server->name;
        s.custom_slug_input = server->custom_slug;
        s.server_description_input = server->description;
        s.server_stats.reset();
        // The overview shows the server's statistics.
        return emit_message(ServersMsg{msg::LoadServerStats{}});
    }
    Effect operator()(msg::SetServerSettingsTab& m) {
        s.server_settings_tab = m.tab;
        return Effect::none();
    }
    Effect operator()(msg::ServerNameChanged& m) { return store(s.server_name_input, m.text); }
    Effect operator()(msg::RenameServer&) {
        const api::Server* server = admin_target();
        if (!server) return Effect::none();
        if (!server->is_owner) return refuse("Only the server owner can rename the server");
        std::string name = trimmed(s.server_name_input);
        if (name.empty()) return prompt("Enter a server name");
        auto call = on_selected(ServerTask::RenameServer);
        call.value = name;
        return start(with(call, "name", BackendValue(std::move(name))));
    }
    Effect operator()(msg::ServerRenamed& m) {
        if (m.error) return refuse(*m.error);
        s.server_error.reset();
        // The name that was sent, on the server it was sent for: the field may have changed since.
        if (api::Server* server = find_server(s, m.server_id)) server->name = m.name;
        state.set_toast("Server name updated");
        return Effect::none();
    }
    Effect operator()(msg::RegenerateInviteCode&) {
        if (!admin_target()) return Effect::none();
        return start(on_selected(ServerTask::RegenerateInviteCode));
    }
    Effect operator()(msg::InviteCodeRegenerated& m) {
        if (m.error) return refuse(*m.error);
        s.server_error.reset();
        state.set_toast("Invite code regenerated");
        return Effect::none();
    }
    Effect operator()(msg::KickMember& m) {
        if (!admin_target()) return Effect::none();
        auto call = on_selected(ServerTask::KickMember);
        return start(with(call, "userId", BackendValue(std::move(m.user_id))));
    }
    Effect operator()(msg::KickMemberDone& m) { return error_line(m.error); }
    Effect operator()(msg::ServerSettingsAction1&) {
        // The confirmation stays while its deletion runs.
        if (s.deleting_server_id) return Effect::none();
        s.confirm_delete_server = !s.confirm_delete_server;
        return Effect::none();
    }
    Effect operator()(msg::DeleteServer&) {
        const api::Server* server = admin_target();
        if (!server || s.deleting_server_id) return Effect::none();
        s.deleting_server_id = server->server_id;
        s.deleting_server_name = server->name;
        return start(on_selected(ServerTask::DeleteServer));
    }
    Effect operator()(msg::ServerDeleted& m) {
        // The result names its server: the window may show another one by now.
        const std::string name = s.deleting_server_id == m.server_id ? s.deleting_server_name : std::string();
        if (s.deleting_server_id == m.server_id) {
            s.deleting_server_id.reset();
            s.deleting_server_name.clear();
        }
        const std::string quoted = name.empty() ? std::string("the server") : "\"" + name + "\"";
        if (m.error) {
            s.confirm_delete_server = false;
            return refuse("Could not delete " + quoted + ": " + *m.error);
        }
        state.set_toast("Deleted " + quoted);
        s.server_error.reset();
        // Only when the deleted server is still the one shown; another selected since stays.
        if (s.selected_server_id != m.server_id) return Effect::none();
        s.selected_server_id.reset();
        s.channels.clear();
        s.members.clear();
        s.server_settings_open = false;
        s.confirm_delete_server = false;
        return Effect::none();
    }

    // The four owner switches without a reducer of their own: each runs one task at a time
    // (its busy flag), writes what it sent into its server on success and toasts a failure.
    Effect operator()(msg::SetServerDescription&) {
        const api::Server* server = owner_action(s.description_busy, "Only the server owner can edit the description");
        if (!server) return Effect::none();
        auto call = on_selected(ServerTask::SetServerDescription);
        call.value = trimmed(s.server_description_input);
        return start(with(call, "description", BackendValue(call.value)));
    }
    Effect operator()(msg::ServerDescriptionSet& m) {
        s.description_busy = false;
        if (m.error) return toast(*m.error);
        if (api::Server* server = find_server(s, m.server_id)) server->description = m.description;
        return Effect::none();
    }
    Effect operator()(msg::TransferOwnership& m) {
        const api::Server* server = owner_action(s.ownership_busy, "Only the owner can transfer the server");
        if (!server) return Effect::none();
        auto call = on_selected(ServerTask::TransferOwnership);
        return start(with(call, "newOwnerId", BackendValue(std::move(m.user_id))));
    }
    Effect operator()(msg::OwnershipTransferred& m) {
        s.ownership_busy = false;
        if (m.error) return toast(*m.error);
        if (api::Server* server = find_server(s, m.server_id)) server->is_owner = false;
        return Effect::none();
    }
    Effect operator()(msg::SetWelcomeChannel& m) {
        const api::Server* server = owner_action(s.welcome_channel_busy, "Only the server owner can change this");
        if (!server) return Effect::none();
        // Choosing the current welcome channel again clears it.
        std::string channel = m.channel_id == server->welcome_channel_id ? std::string() : std::move(m.channel_id);
        auto call = on_selected(ServerTask::SetWelcomeChannel);
        call.value = channel;
        return start(with(call, "channelId", BackendValue(std::move(channel))));
    }
    Effect operator()(msg::WelcomeChannelSet& m) {
        s.welcome_channel_busy = false;
        if (m.error) return toast(*m.error);
        if (api::Server* server = find_server(s, m.server_id)) server->welcome_channel_id = m.channel_id;
        return Effect::none();
    }
    Effect operator()(msg::SetInvitesPaused&) {
        const api::Server* server = owner_action(s.invites_paused_busy, "Only the server owner can change this");
        if (!server) return Effect::none();
        auto call = on_selected(ServerTask::SetInvitesPaused);
        call.flag = !server->invites_paused;
        return start(with(call, "paused", BackendValue(call.flag)));
    }
    Effect operator()(msg::InvitesPausedSet& m) {
        s.invites_paused_busy = false;
        if (m.error) return toast(*m.error);
        if (api::Server* server = find_server(s, m.server_id)) server->invites_paused = m.paused;
        return Effect::none();
    }
    Effect operator()(msg::LoadServerStats&) {
        if (!admin_target()) return Effect::none();
        return start(on_selected(ServerTask::ServerStats));
    }
    Effect operator()(msg::ServerStatsLoaded& m) {
        if (s.selected_server_id == m.server_id) s.server_stats = std::move(m.stats);
        return Effect::none();
    }

    // --- The icon and the custom URL.

    Effect operator()(msg::PickServerIcon&) {
        if (s.server_icon_busy) return Effect::none();
        const api::Server* server = selected_server(state);
        if (!server || !server->is_owner) return refuse("Only the server owner can change the icon");
        return Effect::task(ServersJob{job::PickServerIcon{state.desktop}});
    }
    Effect operator()(msg::ServerIconPicked& m) {
        auto& image = m.image;
        if (image.kind == PickedImage::Kind::Cancelled) return Effect::none();
        if (image.kind == PickedImage::Kind::TooLarge || image.bytes.size() > max_icon_bytes)
            return refuse("Icon must be under 2MB");
        if (!can_call(state) || !s.selected_server_id) return Effect::none();
        s.server_icon_busy = true;
        const auto& c = state.connection;
        return Effect::task(ServersJob{job::SetServerIcon{c.client, c.session->token, *s.selected_server_id,
                                                          std::move(image.bytes), std::move(image.mime)}});
    }
    Effect operator()(msg::ServerIconSet& m) {
        s.server_icon_busy = false;
        if (m.error) return refuse(*m.error);
        s.server_error.reset();
        if (api::Server* server = find_server(s, m.server_id)) server->icon_url = m.icon_url;
        state.set_toast("Server icon updated");
        if (m.icon_url.empty()) return Effect::none();
        // The new picture at once; an icon uploaded again under the same address replaces the old.
        state.images.image_cache.erase(m.icon_url);
        return fetch_missing_images(state, {m.icon_url});
    }
    Effect operator()(msg::RemoveServerIcon&) {
        const api::Server* server = admin_target();
        if (!server) return Effect::none();
        if (!server->is_owner) return refuse("Only the server owner can change the icon");
        s.server_icon_busy = true;
        return start(on_selected(ServerTask::RemoveServerIcon));
    }
    Effect operator()(msg::ServerIconRemoved& m) {
        s.server_icon_busy = false;
        if (m.error) return refuse(*m.error);
        s.server_error.reset();
        if (api::Server* server = find_server(s, m.server_id)) server->icon_url.clear();
        state.set_toast("Server icon removed");
        return Effect::none();
    }
    Effect operator()(msg::CustomSlugChanged& m) { return store(s.custom_slug_input, m.text); }
    Effect operator()(msg::SetCustomSlug&) {
        if (!admin_target()) return Effect::none();
        auto call = on_selected(ServerTask::SetCustomSlug);
        // A reply without the address means the one sent is in force.
        call.value = trimmed(s.custom_slug_input);
        return start(with(call, "slug", BackendValue(call.value)));
    }
    Effect operator()(msg::ClearCustomSlug&) {
        if (!admin_target()) return Effect::none();
        return start(on_selected(ServerTask::ClearCustomSlug));
    }
    Effect operator()(msg::CustomSlugDone& m) {
        if (m.error) return refuse(*m.error);
        if (api::Server* server = find_server(s, m.server_id)) server->custom_slug = m.slug;
        // The field shows the answer only while it still edits the server the answer is for.
        if (s.selected_server_id == m.server_id) s.custom_slug_input = m.slug;
        state.set_toast(m.slug.empty() ? std::string("Custom URL cleared") : "URL set: /" + m.slug);
        return Effect::none();
    }

    // --- Member mutes.

    Effect operator()(msg::MuteMember& m) {
        if (!admin_target()) return Effect::none();
        if (m.hours <= 0) return refuse("Server mute must be temporary");
        auto call = on_selected(ServerTask::MuteMember);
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
        if (m.error) return refuse(*m.error);
        state.set_toast(m.text);
        s.server_error.reset();
        return Effect::none();
    }

    // --- Channel administration.

    Effect operator()(msg::StartChannelRename& m) {
        s.renaming_channel_id = std::move(m.channel_id);
        s.channel_rename_input = std::move(m.name);
        return Effect::none();
    }
    Effect operator()(msg::ChannelRenameTextChanged& m) { return store(s.channel_rename_input, m.text); }
    Effect operator()(msg::RenameChannel&) {
        if (!can_call(state) || !s.renaming_channel_id) return Effect::none();
        std::string name = trimmed(s.channel_rename_input);
        if (name.empty()) return Effect::none();
        auto call = server_call(state, ServerTask::RenameChannel);
        with(call, "conversationId", BackendValue(*s.renaming_channel_id));
        return start(with(call, "name", BackendValue(std::move(name))));
    }
    Effect operator()(msg::ChannelRenamed& m) {
        if (m.error) return refuse(*m.error);
        state.set_toast("Channel renamed");
        s.renaming_channel_id.reset();
        s.channel_rename_input.clear();
        s.server_error.reset();
        return Effect::none();
    }
    Effect operator()(msg::CancelChannelRename&) {
        s.renaming_channel_id.reset();
        s.channel_rename_input.clear();
        return Effect::none();
    }
    Effect operator()(msg::AskDeleteChannel& m) {
        if (m.channel_id.empty())
            s.confirm_delete_channel_id.reset();
        else
            s.confirm_delete_channel_id = std::move(m.channel_id);
        return Effect::none();
    }
    Effect operator()(msg::DeleteChannel& m) {
        // One deletion at a time: a repeated click while it runs sends nothing.
        if (!can_call(state) || s.deleting_channel_id) return Effect::none();
        s.confirm_delete_channel_id.reset();
        s.deleting_channel_id = m.channel_id;
        auto& c = state.conversations;
        if (c.selected_conversation_id == m.channel_id) {
            // The open channel closes at once, whatever the backend answers.
            c.selected_conversation_id.reset();
            c.selected_conversation_kind.reset();
            c.selected_conversation_title.reset();
            c.messages.clear();
            c.pinned_messages.clear();
            c.conversation_overlay_open = false;
        }
        auto call = server_call(state, ServerTask::DeleteChannel);
        return start(with(call, "conversationId", BackendValue(std::move(m.channel_id))));
    }
    Effect operator()(msg::ChannelDeleted& m) {
        s.deleting_channel_id.reset();
        return error_line(m.error);
    }
    Effect operator()(msg::MoveChannelUp& m) { return move_channel(std::move(m.channel_id), "up"); }
    Effect operator()(msg::MoveChannelDown& m) { return move_channel(std::move(m.channel_id), "down"); }
    Effect operator()(msg::ChannelMoved& m) { return error_line(m.error); }

    // --- Helpers.

    Effect store(std::string& field, std::string& text) {
        field = std::move(text);
        return Effect::none();
    }
    Effect refuse(std::string text) {
        s.server_error = std::move(text);
        s.server_error_is_prompt = false;
        return Effect::none();
    }
    //! What the user must fill in first: shown on the line, not as a failure.
    Effect prompt(std::string text) {
        s.server_error = std::move(text);
        s.server_error_is_prompt = true;
        return Effect::none();
    }
    Effect toast(std::string text) {
        state.set_toast(std::move(text));
        return Effect::none();
    }
    Effect error_line(std::optional<std::string>& error) {
        s.server_error = std::move(error);
        s.server_error_is_prompt = false;
        return Effect::none();
    }
    Effect copy(const char* toast_text, std::string text) {
        state.set_toast(toast_text);
        state.window.ui_requests.emplace_back(CopyTextRequest{std::move(text)});
        return Effect::none();
    }
    //! The selected server when a task may start for it.
    const api::Server* admin_target() const { return can_call(state) ? selected_server(state) : nullptr; }
    // --- The open channel's mute switch and the invite QR code.

    Effect operator()(msg::ToggleChannelMute&) {
        const auto& open = state.conversations.selected_conversation_id;
        if (!can_call(state) || !open) return Effect::none();
        // Shown at once; a failure leaves it, and the next channel list brings the backend's.
        auto channel = std::ranges::find(s.channels, *open, &api::Channel::conversation_id);
        const bool muted = channel == s.channels.end() || !channel->muted;
        if (channel != s.channels.end()) channel->muted = muted;
        auto call = server_call(state, ServerTask::SetChannelMute);
        call.flag = muted;
        with(call, "scope", BackendValue("conversation"));
        with(call, "targetId", BackendValue(*open));
        with(call, "muted", BackendValue(muted));
        if (muted) with(call, "durationHours", BackendValue(1.0));
        return start(std::move(call));
    }
    Effect operator()(msg::ChannelMuteSet& m) {
        if (!m.result)
            state.conversations.chat_error = std::move(m.result.error());
        else
            state.set_toast(*m.result ? "Channel muted for 1h" : "Channel unmuted");
        return Effect::none();
    }
    Effect operator()(msg::SetInviteQrShown& m) {
        s.invite_qr_shown = m.shown != 0;
        return Effect::none();
    }

    //! The selected server for an owner's switch that is not already under way.
    const api::Server* owner_action(bool& busy, const char* refusal) {
        const api::Server* server = admin_target();
        if (!server || busy) return nullptr;
        if (!server->is_owner) {
            state.set_toast(refusal);
            return nullptr;
        }
        busy = true;
        return server;
    }
    //! A call about the selected server: its id is sent and handed back with the result.
    job::Call<ServerTask> on_selected(ServerTask task) {
        auto call = server_call(state, task);
        call.target_id = *s.selected_server_id;
        with(call, "serverId", BackendValue(call.target_id));
        return call;
    }
    Effect move_channel(std::string channel_id, const char* direction) {
        if (!can_call(state)) return Effect::none();
        auto call = server_call(state, ServerTask::MoveChannel);
        with(call, "conversationId", BackendValue(std::move(channel_id)));
        return start(with(call, "direction", BackendValue(direction)));
    }
};

}  // namespace

Effect reduce_servers(AppState& state, ServersMsg msg) { return std::visit(ServersHandlers{state}, msg); }

}  // namespace quorvane::update
