// A server's channels: opening one, the create-channel form, and their administration (rename,
// deletion, order, the open channel's mute switch).
#include "state/conversation_opening.hpp"
#include "state/jobs/call.hpp"
#include "state/jobs/servers.hpp"
#include "state/msg/calls.hpp"
#include "state/read_typing_effects.hpp"
#include "state/update/server_handlers.hpp"
#include "util/shell_text.hpp"

namespace quorvane::update {

namespace {

using api::BackendValue;

}  // namespace

// Channels and the create-channel form.

Effect ServerChannelsHandlers::operator()(msg::SelectChannel& m) {
    // An id that is not in the current channel list changes nothing: the open conversation and the
    // typing state stay as they are.
    auto it = std::ranges::find(s.channels, m.channel_id, &api::Channel::conversation_id);
    if (it == s.channels.end()) return Effect::none();
    // Copied, not referenced: the calls below take the whole state, and the id, type and name are
    // still read after them.
    const api::Channel channel = *it;
    // Taken before the view changes, because it has only the state to go by and the next step puts
    // the new channel there.
    Effect withdrawn = withdraw_typing(state);
    // Only "voice" keeps its type here; a channel of type "text" is opened as "channel".
    open_conversation_view(state, {channel.conversation_id, channel.channel_type == "voice" ? "voice" : "channel",
                                   std::nullopt, channel.name});
    std::vector<Effect> batch;
    // The typing withdrawal goes in first. The effects after it are built once the view is open,
    // since the store and key effects learn the conversation from the state alone.
    batch.push_back(std::move(withdrawn));
    batch.push_back(conversation_store_effect(state));
    batch.push_back(mark_read_effect(state, channel.conversation_id));
    batch.push_back(group_key_effect(state));
    // A voice channel also joins its room, unless the user is in that room already.
    if (channel.channel_type == "voice" && state.voice.voice_channel_id != channel.conversation_id)
        batch.push_back(emit_message(CallsMsg{msg::JoinVoice{}}));
    return Effect::batch(std::move(batch));
}
Effect ServerChannelsHandlers::operator()(msg::OpenCreateChannel&) {
    // One message both opens and closes the form. Closing leaves the typed values in place, and
    // the next opening clears them, together with an old error.
    s.create_channel_open = !s.create_channel_open;
    if (!s.create_channel_open) return Effect::none();
    s.new_channel_name.clear();
    s.new_channel_voice = false;
    s.new_channel_category.reset();
    s.server_error.reset();
    // Sent as a message, so that the categories are fetched at every opening under LoadCategories'
    // own checks.
    return emit_message(ServersMsg{msg::LoadCategories{}});
}
Effect ServerChannelsHandlers::operator()(msg::NewChannelNameChanged& m) {
    // A text channel's name is turned into a slug at each change, so the field shows the form that
    // will be sent. A voice channel keeps the text as typed.
    s.new_channel_name = s.new_channel_voice ? std::move(m.text) : util::slugify(m.text);
    return Effect::none();
}
Effect ServerChannelsHandlers::operator()(msg::CreateChannel&) {
    // Both checks come before anything is built: server_call reads the session's token, and the
    // selected id is dereferenced below.
    if (!can_call(state) || !s.selected_server_id) return Effect::none();
    std::string name = trimmed(s.new_channel_name);
    if (!s.new_channel_voice) {
        // Hyphens at the ends are cut only on sending. For "-my-room-" the first other character
        // is at 1 and the last at 7, so 7 characters from 1 give "my-room". A name of hyphens
        // alone finds none and becomes empty, which the prompt below answers.
        const auto first = name.find_first_not_of('-');
        name = first == std::string::npos ? std::string() : name.substr(first, name.find_last_not_of('-') - first + 1);
    }
    if (name.empty()) return prompt("Enter a channel name");
    auto call = server_call(state, ServerTask::CreateChannel);
    with(call, "serverId", BackendValue(*s.selected_server_id));
    with(call, "name", BackendValue(std::move(name)));
    with(call, "channelType", BackendValue(s.new_channel_voice ? "voice" : "text"));
    // Without a chosen category the key is left out of the call, not sent empty.
    if (s.new_channel_category && !s.new_channel_category->empty())
        with(call, "categoryId", BackendValue(*s.new_channel_category));
    return start(std::move(call));
}
Effect ServerChannelsHandlers::operator()(msg::ChannelCreated& m) {
    // A failure leaves the form open with all that was entered, so the user can correct it and
    // send again.
    if (m.error) return refuse(*m.error);
    s.create_channel_open = false;
    s.new_channel_voice = false;
    s.new_channel_name.clear();
    s.new_channel_category.reset();
    s.server_error.reset();
    return Effect::none();
}
Effect ServerChannelsHandlers::operator()(msg::LoadCategories&) {
    if (!can_call(state)) return Effect::none();
    // With no server selected the old categories are dropped, so the form cannot offer those of a
    // server that was left. The check is also what on_selected needs, as it dereferences the
    // selected id.
    if (!s.selected_server_id) {
        s.channel_categories.clear();
        return Effect::none();
    }
    auto call = on_selected(ServerTask::ListCategories);
    return start(std::move(call));
}
Effect ServerChannelsHandlers::operator()(msg::CategoriesLoaded& m) {
    // An answer for a server that is no longer selected is dropped; with none selected the
    // comparison is false too.
    if (s.selected_server_id == m.server_id) s.channel_categories = std::move(m.categories);
    return Effect::none();
}
Effect ServerChannelsHandlers::operator()(msg::DialogInputChanged& m) {
    // An empty text means no category, so CreateChannel sees nullopt and not an empty id.
    s.new_channel_category = m.text.empty() ? std::nullopt : std::optional(std::move(m.text));
    return Effect::none();
}

// Channel administration.

Effect ServerChannelsHandlers::operator()(msg::StartChannelRename& m) {
    // A rename already open on another channel is replaced, since there is one id and one input
    // for all channels.
    s.renaming_channel_id = std::move(m.channel_id);
    s.channel_rename_input = std::move(m.name);
    return Effect::none();
}
Effect ServerChannelsHandlers::operator()(msg::ChannelRenameTextChanged& m) { return store(s.channel_rename_input, m.text); }
Effect ServerChannelsHandlers::operator()(msg::RenameChannel&) {
    if (!can_call(state) || !s.renaming_channel_id) return Effect::none();
    std::string name = trimmed(s.channel_rename_input);
    // An empty name is ignored without a prompt, and the rename stays open.
    if (name.empty()) return Effect::none();
    auto call = server_call(state, ServerTask::RenameChannel);
    // The id comes from the state, where StartChannelRename put it. It stays there until the
    // answer, so a failed rename can be sent again.
    with(call, "conversationId", BackendValue(*s.renaming_channel_id));
    return start(with(call, "name", BackendValue(std::move(name))));
}
Effect ServerChannelsHandlers::operator()(msg::ChannelRenamed& m) {
    if (m.error) return refuse(*m.error);
    state.set_toast(ToastCause::ChannelRenamed);
    s.renaming_channel_id.reset();
    s.channel_rename_input.clear();
    s.server_error.reset();
    return Effect::none();
}
Effect ServerChannelsHandlers::operator()(msg::CancelChannelRename&) {
    s.renaming_channel_id.reset();
    s.channel_rename_input.clear();
    return Effect::none();
}
Effect ServerChannelsHandlers::operator()(msg::AskDeleteChannel& m) {
    // An empty id withdraws the question; any other id asks it for that channel.
    if (m.channel_id.empty())
        s.confirm_delete_channel_id.reset();
    else
        s.confirm_delete_channel_id = std::move(m.channel_id);
    return Effect::none();
}
Effect ServerChannelsHandlers::operator()(msg::DeleteChannel& m) {
    // One deletion at a time: a repeated click while it runs sends nothing.
    if (!can_call(state) || s.deleting_channel_id) return Effect::none();
    s.confirm_delete_channel_id.reset();
    // Copied here, because the id is compared and sent below; only the last use moves it.
    s.deleting_channel_id = m.channel_id;
    auto& c = state.conversations;
    // The open channel closes at once, whatever the backend answers.
    if (c.selected_conversation_id == m.channel_id) close_conversation_view(c);
    auto call = server_call(state, ServerTask::DeleteChannel);
    return start(with(call, "conversationId", BackendValue(std::move(m.channel_id))));
}
Effect ServerChannelsHandlers::operator()(msg::ChannelDeleted& m) {
    // Cleared on success and failure alike: DeleteChannel sends nothing while it is set, so a
    // failure that kept it would block later deletions. Without an error, error_line clears the
    // line.
    s.deleting_channel_id.reset();
    return error_line(m.error);
}
// The order in the list is not touched here or in move_channel, which only sends the request.
Effect ServerChannelsHandlers::operator()(msg::MoveChannelUp& m) { return move_channel(std::move(m.channel_id), "up"); }
Effect ServerChannelsHandlers::operator()(msg::MoveChannelDown& m) { return move_channel(std::move(m.channel_id), "down"); }
Effect ServerChannelsHandlers::operator()(msg::ChannelMoved& m) { return error_line(m.error); }

// The open channel's mute switch.

Effect ServerChannelsHandlers::operator()(msg::ToggleChannelMute&) {
    const auto& open = state.conversations.selected_conversation_id;
    if (!can_call(state) || !open) return Effect::none();
    // Shown at once; a failure leaves it, and the next channel list brings the backend's.
    auto channel = std::ranges::find(s.channels, *open, &api::Channel::conversation_id);
    // The value wanted next: a muted channel gives false, an unmuted one true. A channel missing
    // from the list counts as unmuted, so the switch mutes it.
    const bool muted = channel == s.channels.end() || !channel->muted;
    if (channel != s.channels.end()) channel->muted = muted;
    auto call = server_call(state, ServerTask::SetChannelMute);
    call.flag = muted;
    with(call, "scope", BackendValue("conversation"));
    with(call, "targetId", BackendValue(*open));
    with(call, "muted", BackendValue(muted));
    // The duration goes only with a mute, which is asked for one hour; an unmute has none.
    if (muted) with(call, "durationHours", BackendValue(1.0));
    return start(std::move(call));
}
Effect ServerChannelsHandlers::operator()(msg::ChannelMuteSet& m) {
    // The result holds either an error or the state the backend reports. A failure is worded by
    // what was attempted, a success by the reported value, not by the one sent.
    if (!m.result)
        state.conversations.chat_line =
            ChatLine{m.muting ? ChatCause::MuteFailed : ChatCause::UnmuteFailed, std::move(m.result.error())};
    else
        state.set_toast(*m.result ? ToastCause::ChannelMuted : ToastCause::ChannelUnmuted);
    return Effect::none();
}

Effect ServerChannelsHandlers::move_channel(std::string channel_id, const char* direction) {
    if (!can_call(state)) return Effect::none();
    auto call = server_call(state, ServerTask::MoveChannel);
    with(call, "conversationId", BackendValue(std::move(channel_id)));
    return start(with(call, "direction", BackendValue(direction)));
}

}  // namespace quorvane::update
