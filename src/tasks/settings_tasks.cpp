/*
 * Runs the user settings' backend calls and turns each outcome into one SettingsMsg. Calls that
 * need nothing beyond a function name and ready arguments go through a table indexed by the task's
 * number, where a row pairs the backend function with the reader of its outcome. The avatar and
 * the privacy switches have coroutines of their own, because they hand back image bytes or build
 * their arguments from the change.
 */
#include "tasks/settings_tasks.hpp"

#include <array>

#include "tasks/avatar_tasks.hpp"

#include "net/client/upload.hpp"
#include "records/value/value_readers.hpp"

namespace quorvane::tasks {

namespace {

using api::BackendValue;

// Indexed by the change's flag number, so the order matters: flag 2 sends "friendsOnlyDms".
constexpr const char* kPrivacyKeys[] = {"", "hideOnlineStatus", "friendsOnlyDms", "discoverable",
                                        "friendRequestPrivacy"};

}  // namespace

runtime::Task<StateMsg> task_profile_set_avatar_image(job::SetAvatarImage j) {
    // The avatar endpoint first, the general upload only when it fails; the bytes stay for the
    // card, which shows the new picture before any download.
    auto setting = set_avatar_image(std::move(j.client), j.image.bytes, j.image.mime);
    std::expected<std::string, AvatarFailure> url = co_await std::move(setting);
    // An expected needs some content from the start; both branches below replace this placeholder
    // failure.
    msg::AvatarImageSet done{std::unexpected(AvatarFailure{})};
    if (!url) {
        done.result = std::unexpected(std::move(url.error()));
    } else {
        // The bytes are moved out only here, after the upload that was given them has finished.
        done.result = AvatarImage{std::move(*url), std::move(j.image.bytes)};
    }
    co_return SettingsMsg{std::move(done)};
}

runtime::Task<StateMsg> task_prefs_set_privacy_flags(job::SetPrivacyFlag j) {
    const auto& c = j.change;
    const char* key = c.flag < std::size(kPrivacyKeys) ? kPrivacyKeys[c.flag] : "";
    // Flag 4, "friendRequestPrivacy", takes its value from the change's text; the other flags send
    // `sent`.
    BackendValue value = c.flag == 4 ? BackendValue(c.sent_text) : BackendValue(c.sent);
    Args args = with(session_args(j.token), key, std::move(value));
    auto pending = mutation(std::move(j.client), "prefs:setPrivacyFlags", std::move(args));
    client::Outcome outcome = co_await std::move(pending);
    // `c` refers into `j.change`, so the change may be moved away only here, after its last use.
    co_return SettingsMsg{msg::PrivacyFlagsSet{failure_in(outcome), std::move(j.change)}};
}

namespace {

using SettingsCall = job::Call<SettingsTask>;
using O = client::Outcome;

StateMsg settings(auto m) { return SettingsMsg{std::move(m)}; }

// The texts go along with a failure too, so the receiver can tell which save it was.
StateMsg profile_saved(const SettingsCall& c, O o) {
    ProfileTexts texts{api::value_text(c.args, "displayName"), api::value_text(c.args, "statusMessage"),
                       api::value_text(c.args, "bio"), api::value_text(c.args, "avatarColor")};
    return settings(msg::ProfileSaved{failure_in(o), std::move(texts)});
}

StateMsg history_set(const SettingsCall& c, O o) {
    // Starts as a success holding the switch's value; a failure overwrites it.
    msg::StoreChatHistorySet done{c.flag};
    if (auto failure = failure_in(o)) done.result = std::unexpected(std::move(*failure));
    return settings(std::move(done));
}

StateMsg others_signed_out(const SettingsCall&, O o) {
    // A successful reply that is not an object leaves the count at 0 rather than becoming a
    // failure.
    msg::OtherSessionsSignedOut done{0u};
    if (auto failure = failure_in(o)) {
        done.result = std::unexpected(std::move(*failure));
    } else if (const auto* reply = o->value.as_object()) {
        done.result = api::value_count(*reply, "killed");
    }
    return settings(std::move(done));
}

StateMsg conversation_store_set(const SettingsCall& c, O o) {
    msg::ConversationStoreSet done{c.flag};
    if (auto failure = failure_in(o)) done.result = std::unexpected(std::move(*failure));
    return settings(std::move(done));
}

constexpr auto settings_rows = std::to_array<CallRow<SettingsTask>>({
    {SettingsTask::ChangePassword, "auth:changePassword",
     [](const SettingsCall&, O o) { return settings(msg::PasswordChanged{failure_in(o)}); }},
    {SettingsTask::UpdateProfile, "profile:updateProfile", profile_saved},
    {SettingsTask::RemoveAvatarImage, "profile:removeAvatarImage",
     [](const SettingsCall&, O o) { return settings(msg::AvatarImageRemoved{failure_in(o)}); }},
    {SettingsTask::SetStoreChatHistory, "prefs:setStoreChatHistory", history_set},
    {SettingsTask::SignOutOtherSessions, "prefs:signOutOtherSessions", others_signed_out},
    {SettingsTask::SetConversationStore, "prefs:setConversationStore", conversation_store_set},
});
// A row added, dropped or moved out of enum order stops the build here, instead of making a task
// call another task's function.
static_assert(rows_in_order(settings_rows, SettingsTask::SetConversationStore));

}  // namespace

runtime::Task<StateMsg> run_settings_call(job::Call<SettingsTask> call) {
    // The row is looked up before `call` is moved. run_call keeps a reference to it across its
    // wait, which holds because the table has static storage.
    const auto& row = settings_rows[static_cast<std::size_t>(call.task)];
    return run_call(std::move(call), row);
}

}  // namespace quorvane::tasks
