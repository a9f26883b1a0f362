// The server settings window: its name, description, invite code, members, the owner's switches,
// the statistics, the deletion, the icon and the custom URL.
#include "state/image_effects.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/picked_image.hpp"
#include "state/update/server_handlers.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;

// 2 x 1024 x 1024 bytes. The check refuses only what is larger, so an icon of exactly this size
// passes.
constexpr std::size_t max_server_icon_bytes = 2'097'152;

}  // namespace

Effect ServerSettingsHandlers::operator()(msg::OpenServerSettings&) {
    // One message opens and closes the window. The resets down to the error line run both ways, so
    // no open question or half-done rename survives into the next opening.
    s.server_settings_open = !s.server_settings_open;
    s.server_settings_tab = 0;
    s.confirm_delete_server = false;
    s.confirm_delete_channel_id.reset();
    s.renaming_channel_id.reset();
    s.channel_rename_input.clear();
    s.server_error.reset();
    if (!s.server_settings_open) return Effect::none();
    // The create-channel form gives way to the window, and its typed name is dropped.
    s.create_channel_open = false;
    s.new_channel_voice = false;
    s.new_channel_name.clear();
    const api::Server* server = selected_server(state);
    if (!server) return Effect::none();
    // The fields start from the server's record at every opening, so edits that were not saved
    // earlier are gone.
    s.server_name_input = server->name;
    s.custom_slug_input = server->custom_slug;
    s.server_description_input = server->description;
    // Dropped before the new ones are asked for, so another server's figures do not show in the
    // meantime.
    s.server_stats.reset();
    // The overview shows the server's statistics.
    return emit_message(ServersMsg{msg::LoadServerStats{}});
}
Effect ServerSettingsHandlers::operator()(msg::SetServerSettingsTab& m) {
    s.server_settings_tab = m.tab;
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::ServerNameChanged& m) { return store(s.server_name_input, m.text); }
Effect ServerSettingsHandlers::operator()(msg::RenameServer&) {
    // Null when no task may start or no listed server is selected. on_selected depends on this
    // check, because it dereferences the selected id and reads the session unchecked.
    const api::Server* server = admin_target();
    if (!server) return Effect::none();
    // This refusal goes to the error line, while the owner switches that use owner_action toast
    // theirs.
    if (!server->is_owner) return refuse("Only the server owner can rename the server");
    std::string name = trimmed(s.server_name_input);
    if (name.empty()) return prompt("Enter a server name");
    auto call = on_selected(ServerTask::RenameServer);
    // Copied before the next line moves the name into the request, so the call still holds what
    // was sent.
    call.value = name;
    return start(with(call, "name", BackendValue(std::move(name))));
}
Effect ServerSettingsHandlers::operator()(msg::ServerRenamed& m) {
    if (m.error) return refuse(*m.error);
    s.server_error.reset();
    // The name that was sent, on the server it was sent for: the field may have changed since.
    if (api::Server* server = find_server(s, m.server_id)) server->name = m.name;
    state.set_toast(ToastCause::ServerNameUpdated);
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::RegenerateInviteCode&) {
    // The pointer serves only as the test; on_selected takes the id from the state itself.
    if (!admin_target()) return Effect::none();
    return start(on_selected(ServerTask::RegenerateInviteCode));
}
Effect ServerSettingsHandlers::operator()(msg::InviteCodeRegenerated& m) {
    if (m.error) return refuse(*m.error);
    // The answer changes only the error line and the toast; the server's record is not written
    // here.
    s.server_error.reset();
    state.set_toast(ToastCause::InviteCodeRegenerated);
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::KickMember& m) {
    if (!admin_target()) return Effect::none();
    auto call = on_selected(ServerTask::KickMember);
    return start(with(call, "userId", BackendValue(std::move(m.user_id))));
}
// Without an error this clears the line, so an earlier failure disappears after a kick that
// worked.
Effect ServerSettingsHandlers::operator()(msg::KickMemberDone& m) { return error_line(m.error); }
Effect ServerSettingsHandlers::operator()(msg::ToggleDeleteServerConfirm&) {
    // The confirmation stays while its deletion runs.
    if (s.deleting_server_id) return Effect::none();
    s.confirm_delete_server = !s.confirm_delete_server;
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::DeleteServer&) {
    const api::Server* server = admin_target();
    if (!server || s.deleting_server_id) return Effect::none();
    // The id marks the deletion as running and is what the answer is matched against. The name is
    // kept beside it, so the answer can still name the server if its record has left the list.
    s.deleting_server_id = server->server_id;
    s.deleting_server_name = server->name;
    return start(on_selected(ServerTask::DeleteServer));
}
Effect ServerSettingsHandlers::operator()(msg::ServerDeleted& m) {
    // The result names its server: the window may show another one by now.
    const std::string name = s.deleting_server_id == m.server_id ? s.deleting_server_name : std::string();
    // Only the answer for the marked server ends the running state; one for another server leaves
    // it alone. The name was copied out above, before it is cleared here.
    if (s.deleting_server_id == m.server_id) {
        s.deleting_server_id.reset();
        s.deleting_server_name.clear();
    }
    // A server called Den is quoted as "Den", giving: Could not delete "Den": and the reason.
    // Without a known name the sentence says the server.
    const std::string quoted = name.empty() ? std::string("the server") : "\"" + name + "\"";
    if (m.error) {
        // A failure closes the confirmation, so trying again means asking for it anew.
        s.confirm_delete_server = false;
        return refuse("Could not delete " + quoted + ": " + *m.error);
    }
    // Kept in a variable because it is used twice: shown now, and passed to leave_gone_server as
    // the reason if the server is still the selected one.
    const Toast deleted = named_toast(ToastCause::ServerDeleted, name);
    state.set_toast(deleted);
    s.server_error.reset();
    // Only when the deleted server is still the one shown; another selected since stays.
    if (s.selected_server_id != m.server_id) return Effect::none();
    return leave_gone_server(state, deleted);
}

// The four owner switches without a reducer of their own: each runs one task at a time
// (its busy flag), writes what it sent into its server on success and toasts a failure.
Effect ServerSettingsHandlers::operator()(msg::SetServerDescription&) {
    // Once owner_action returns a server it has raised the busy flag, and only the answer's
    // handler lowers it. From here on a task must start: an early return would leave the switch
    // blocked.
    const api::Server* server = owner_action(s.description_busy, ToastCause::OwnerOnlyDescription);
    if (!server) return Effect::none();
    auto call = on_selected(ServerTask::SetServerDescription);
    // An empty text is sent as well, unlike an empty server name, so a description can be removed.
    call.value = trimmed(s.server_description_input);
    return start(with(call, "description", BackendValue(call.value)));
}
Effect ServerSettingsHandlers::operator()(msg::ServerDescriptionSet& m) {
    // Lowered before the error is looked at, since a failed request must free the switch too. The
    // other answers below do the same.
    s.description_busy = false;
    if (m.error) return toast(*m.error);
    // Written to the server the answer names, which need not be the selected one; if it has left
    // the list, nothing is written.
    if (api::Server* server = find_server(s, m.server_id)) server->description = m.description;
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::TransferOwnership& m) {
    const api::Server* server = owner_action(s.ownership_busy, ToastCause::OwnerOnlyTransfer);
    if (!server) return Effect::none();
    auto call = on_selected(ServerTask::TransferOwnership);
    return start(with(call, "newOwnerId", BackendValue(std::move(m.user_id))));
}
Effect ServerSettingsHandlers::operator()(msg::OwnershipTransferred& m) {
    s.ownership_busy = false;
    if (m.error) return toast(*m.error);
    // The user is no longer the owner, so from now on owner_action refuses this server's switches.
    if (api::Server* server = find_server(s, m.server_id)) server->is_owner = false;
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::SetWelcomeChannel& m) {
    const api::Server* server = owner_action(s.welcome_channel_busy, ToastCause::OwnerOnlySetting);
    if (!server) return Effect::none();
    // Choosing the current welcome channel again clears it.
    std::string channel = m.channel_id == server->welcome_channel_id ? std::string() : std::move(m.channel_id);
    auto call = on_selected(ServerTask::SetWelcomeChannel);
    // A copy stays in the call while the string itself moves into the request. With "c1" as the
    // current channel, choosing "c1" sends an empty id and choosing "c2" sends "c2".
    call.value = channel;
    return start(with(call, "channelId", BackendValue(std::move(channel))));
}
Effect ServerSettingsHandlers::operator()(msg::WelcomeChannelSet& m) {
    s.welcome_channel_busy = false;
    if (m.error) return toast(*m.error);
    if (api::Server* server = find_server(s, m.server_id)) server->welcome_channel_id = m.channel_id;
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::SetInvitesPaused&) {
    const api::Server* server = owner_action(s.invites_paused_busy, ToastCause::OwnerOnlySetting);
    if (!server) return Effect::none();
    auto call = on_selected(ServerTask::SetInvitesPaused);
    // The opposite of what the record says now. The record itself changes only when the answer
    // comes, so a failure has nothing to undo.
    call.flag = !server->invites_paused;
    return start(with(call, "paused", BackendValue(call.flag)));
}
Effect ServerSettingsHandlers::operator()(msg::InvitesPausedSet& m) {
    s.invites_paused_busy = false;
    if (m.error) return toast(*m.error);
    if (api::Server* server = find_server(s, m.server_id)) server->invites_paused = m.paused;
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::LoadServerStats&) {
    if (!admin_target()) return Effect::none();
    return start(on_selected(ServerTask::ServerStats));
}
Effect ServerSettingsHandlers::operator()(msg::ServerStatsLoaded& m) {
    // Statistics of a server that is no longer selected are dropped, as the window has room for
    // one server's only.
    if (s.selected_server_id == m.server_id) s.server_stats = std::move(m.stats);
    return Effect::none();
}

// --- The icon and the custom URL.

Effect ServerSettingsHandlers::operator()(msg::PickServerIcon&) {
    // No second picture is picked while an upload or a removal runs; both raise this flag.
    if (s.server_icon_busy) return Effect::none();
    const api::Server* server = selected_server(state);
    if (!server || !server->is_owner) return refuse("Only the server owner can change the icon");
    // The busy flag is not raised for the picking, only for the upload that may follow. A
    // cancelled picker therefore has nothing to lower.
    return Effect::task(ServersJob{job::PickServerIcon{state.desktop}});
}
Effect ServerSettingsHandlers::operator()(msg::ServerIconPicked& m) {
    auto& image = m.image;
    if (image.kind == PickedImage::Kind::Cancelled) return Effect::none();
    // Refused when the picker reports the picture as too large or when the bytes it returned
    // exceed the limit: 2,097,153 bytes are one too many.
    if (image.kind == PickedImage::Kind::TooLarge || image.bytes.size() > max_server_icon_bytes)
        return refuse("Icon must be under 2MB");
    // Asked again although PickServerIcon has checked the server, because the session or the
    // selection may have ended while the picker was open. Both are dereferenced below.
    if (!can_call(state) || !s.selected_server_id) return Effect::none();
    // Raised after the last early return, so it is set only when an upload really starts.
    s.server_icon_busy = true;
    const auto& c = state.connection;
    return Effect::task(ServersJob{job::SetServerIcon{c.client, c.session->token, *s.selected_server_id,
                                                      std::move(image.bytes), std::move(image.mime)}});
}
Effect ServerSettingsHandlers::operator()(msg::ServerIconSet& m) {
    s.server_icon_busy = false;
    if (m.error) return refuse(*m.error);
    s.server_error.reset();
    // The record gets the address from the answer, as the address is not known before the upload.
    if (api::Server* server = find_server(s, m.server_id)) server->icon_url = m.icon_url;
    state.set_toast(ToastCause::ServerIconUpdated);
    if (m.icon_url.empty()) return Effect::none();
    // The new picture at once; an icon uploaded again under the same address replaces the old.
    state.images.image_cache.erase(m.icon_url);
    // With its cache entry erased, the address counts as missing and is fetched again, even if it
    // is the same as before.
    return fetch_missing_images(state, {m.icon_url});
}
Effect ServerSettingsHandlers::operator()(msg::RemoveServerIcon&) {
    const api::Server* server = admin_target();
    if (!server) return Effect::none();
    if (!server->is_owner) return refuse("Only the server owner can change the icon");
    s.server_icon_busy = true;
    return start(on_selected(ServerTask::RemoveServerIcon));
}
Effect ServerSettingsHandlers::operator()(msg::ServerIconRemoved& m) {
    s.server_icon_busy = false;
    if (m.error) return refuse(*m.error);
    s.server_error.reset();
    // An empty address stands for no icon, the same value ServerIconSet tests before it fetches.
    if (api::Server* server = find_server(s, m.server_id)) server->icon_url.clear();
    state.set_toast(ToastCause::ServerIconRemoved);
    return Effect::none();
}
Effect ServerSettingsHandlers::operator()(msg::CustomSlugChanged& m) { return store(s.custom_slug_input, m.text); }
Effect ServerSettingsHandlers::operator()(msg::SetCustomSlug&) {
    if (!admin_target()) return Effect::none();
    auto call = on_selected(ServerTask::SetCustomSlug);
    // A reply without the address means the one sent is in force.
    call.value = trimmed(s.custom_slug_input);
    return start(with(call, "slug", BackendValue(call.value)));
}
Effect ServerSettingsHandlers::operator()(msg::ClearCustomSlug&) {
    if (!admin_target()) return Effect::none();
    // No value goes with this call; CustomSlugDone answers both the setting and the clearing.
    return start(on_selected(ServerTask::ClearCustomSlug));
}
Effect ServerSettingsHandlers::operator()(msg::CustomSlugDone& m) {
    if (m.error) return refuse(*m.error);
    if (api::Server* server = find_server(s, m.server_id)) server->custom_slug = m.slug;
    // The field shows the answer only while it still edits the server the answer is for.
    if (s.selected_server_id == m.server_id) s.custom_slug_input = m.slug;
    // An empty slug in the answer means the address was cleared. For "my-club" the toast is UrlSet
    // and names it.
    state.set_toast(m.slug.empty() ? Toast{ToastCause::UrlCleared} : named_toast(ToastCause::UrlSet, m.slug));
    return Effect::none();
}

}  // namespace quorvane::update
