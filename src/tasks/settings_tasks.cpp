#include "tasks/settings_tasks.hpp"

#include "tasks/avatar_tasks.hpp"

#include "net/client/upload.hpp"
#include "records/value/convex_parse.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

std::optional<std::string> cleaned(const client::Outcome& outcome) { return outcome_error(outcome, Cleaning::Cleaned); }

constexpr const char* kPrivacyKeys[] = {"", "hideOnlineStatus", "friendsOnlyDms", "discoverable",
                                        "friendRequestPrivacy"};

}  // namespace

runtime::Task<StateMsg> task_profile_update_profile(job::UpdateProfile j) {
    const ProfileTexts& t = j.texts;
    Args args = with(with(with(with(session_args(j.token), "displayName", t.display_name), "statusMessage",
                               t.status_message),
                          "bio", t.bio),
                     "avatarColor", t.avatar_color);
    auto pending = mutation(std::move(j.client), "profile:updateProfile", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    co_return SettingsMsg{msg::ProfileSaved{cleaned(outcome), std::move(j.texts)}};
}

runtime::Task<StateMsg> task_profile_set_avatar_image(job::SetAvatarImage j) {
    // The avatar endpoint first, the general upload only when it fails; the bytes stay for the
    // card, which shows the new picture before any download.
    auto setting = set_avatar_image(std::move(j.client), j.image.bytes, j.image.mime);
    std::expected<std::string, std::string> url = co_await std::move(setting);
    msg::AvatarImageSet done{std::unexpected(std::string())};
    if (!url) {
        done.result = std::unexpected(std::move(url.error()));
    } else {
        done.result = AvatarImage{std::move(*url), std::move(j.image.bytes)};
    }
    co_return SettingsMsg{std::move(done)};
}

runtime::Task<StateMsg> task_profile_remove_avatar_image(job::RemoveAvatarImage j) {
    auto pending = mutation(std::move(j.client), "profile:removeAvatarImage", session_args(j.token));
    client::Outcome outcome = co_await std::move(pending);
    co_return SettingsMsg{msg::AvatarImageRemoved{outcome_error(outcome, Cleaning::AsIs)}};
}

runtime::Task<StateMsg> task_prefs_set_privacy_flags(job::SetPrivacyFlag j) {
    const auto& c = j.change;
    const char* key = c.flag < std::size(kPrivacyKeys) ? kPrivacyKeys[c.flag] : "";
    BackendValue value = c.flag == 4 ? BackendValue(c.sent_text) : BackendValue(c.sent);
    Args args = with(session_args(j.token), key, std::move(value));
    auto pending = mutation(std::move(j.client), "prefs:setPrivacyFlags", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    co_return SettingsMsg{msg::PrivacyFlagsSet{cleaned(outcome), std::move(j.change)}};
}

runtime::Task<StateMsg> task_prefs_set_store_chat_history(job::SetStoreChatHistory j) {
    Args args = with(session_args(j.token), "store", j.store);
    auto pending = mutation(std::move(j.client), "prefs:setStoreChatHistory", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    msg::StoreChatHistorySet done{j.store};
    if (auto error = cleaned(outcome)) done.result = std::unexpected(std::move(*error));
    co_return SettingsMsg{std::move(done)};
}

runtime::Task<StateMsg> task_prefs_sign_out_other_sessions(job::SignOutOtherSessions j) {
    auto pending = action(std::move(j.client), "prefs:signOutOtherSessions", session_args(j.token));
    client::Outcome outcome = co_await std::move(pending);
    msg::OtherSessionsSignedOut done{0u};
    if (auto error = cleaned(outcome)) {
        done.result = std::unexpected(std::move(*error));
    } else if (const auto* reply = outcome->value.as_object()) {
        done.result = api::value_count(*reply, "killed");
    }
    co_return SettingsMsg{std::move(done)};
}

runtime::Task<StateMsg> task_prefs_set_conversation_store(job::SetConversationStore j) {
    Args args = with(with(session_args(j.token), "conversationId", j.conversation_id), "store", j.store);
    auto pending = mutation(std::move(j.client), "prefs:setConversationStore", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    msg::ConversationStoreSet done{j.store};
    if (auto error = cleaned(outcome)) done.result = std::unexpected(std::move(*error));
    co_return SettingsMsg{std::move(done)};
}

}  // namespace quorvane::tasks
