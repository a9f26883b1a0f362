/*
 * Declares the functions that reduce_settings hands its messages to when it does not deal with
 * them itself. Each one takes the AppState by reference and returns an Effect. Many come in pairs,
 * one for the user's request and one for its result, such as save_profile and profile_saved; the
 * result message is passed by value, so the dispatcher moves it in.
 */
#pragma once
// The settings area's handlers beyond the password section: the window and its profile editor,
// avatar and local settings (user_settings.cpp), and privacy and sessions (privacy.cpp).
#include "state/msg/settings.hpp"
#include "state/update/area.hpp"

namespace quorvane::update {

Effect open_user_settings(AppState& s);
Effect close_user_settings(AppState& s);
Effect set_user_settings_tab(AppState& s, std::uint8_t tab);
Effect save_profile(AppState& s);
Effect profile_saved(AppState& s, msg::ProfileSaved m);
Effect pick_avatar_image(AppState& s);
Effect avatar_image_picked(AppState& s, msg::AvatarImagePicked m);
Effect avatar_image_set(AppState& s, msg::AvatarImageSet m);
Effect remove_avatar_image(AppState& s);
Effect avatar_image_removed(AppState& s, msg::AvatarImageRemoved m);
Effect set_input_device(AppState& s, std::string device);
Effect set_output_device(AppState& s, std::string device);
Effect audio_devices_listed(AppState& s, msg::AudioDevicesListed m);
Effect set_noise_gate(AppState& s, float value);
Effect set_ui_scale(AppState& s, float value);

// The flag is 1 for hiding the online status, 2 for friends-only messages, 3 for being
// discoverable and 4 for stepping the friend request privacy.
Effect set_privacy_flag(AppState& s, std::uint8_t flag);
Effect privacy_flags_set(AppState& s, msg::PrivacyFlagsSet m);
Effect toggle_store_chat_history(AppState& s);
Effect store_chat_history_set(AppState& s, msg::StoreChatHistorySet m);
Effect toggle_activity_sharing(AppState& s);
Effect toggle_message_padding(AppState& s);
Effect sign_out_other_sessions(AppState& s);
Effect other_sessions_signed_out(AppState& s, msg::OtherSessionsSignedOut m);
Effect set_sidebar_section(AppState& s, std::uint8_t section);
Effect set_channel_type(AppState& s, std::uint8_t type);
Effect toggle_channel_type(AppState& s);
Effect toggle_conversation_store(AppState& s);
Effect conversation_store_set(AppState& s, msg::ConversationStoreSet m);

}  // namespace quorvane::update
