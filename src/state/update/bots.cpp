// The bots page: create, list, add to the selected server, renew the token and delete. A new
// token is kept only for the page to show once.
#include "state/jobs/admin.hpp"
#include "state/jobs/call.hpp"
#include "state/msg/admin.hpp"
#include "state/update/admin_area.hpp"
#include "util/text.hpp"

namespace quorvane::update {

namespace {

// Handles the bots page, reached from the staff console's visitor through the reduce_bots
// overloads. Handlers that ask the backend check can_call first, because this helper reads the
// session unchecked, and their results come back as messages that update s.bots and set a notice
// or a toast. Creating or deleting a bot does not edit the list here but fetches it again. Each
// fetch takes a number from list_asked, so that an overtaken answer can be recognised.
const std::string& bots_token(const AppState& s) { return s.connection.session->token; }
Effect bots_task(job::Call<AdminTask> call) { return Effect::task(AdminJob{std::move(call)}); }
job::Call<AdminTask> bots_call(const AppState& s, AdminTask task) {
    return job::session_call(task, s.connection.client, bots_token(s));
}
// The flag marks the notice as an error; the notices of a success below pass false.
Notice bots_error_notice(std::string text) { return Notice{std::move(text), true}; }
// The text stays empty, as the cause and the failure carry what there is to say.
Notice bots_failed(SettingsCause cause, client::Failure failure) {
    return Notice{{}, true, SettingsFailure{cause, std::move(failure)}};
}

}  // namespace

Effect load_my_bots(AppState& s) {
    if (!can_call(s)) return Effect::none();
    auto call = bots_call(s, AdminTask::LoadMyBots);
    // Counted up before it is stored: with list_asked at 4 this fetch carries 5, and an answer to
    // fetch 4 no longer matches in MyBotsLoaded.
    call.number = ++s.bots.list_asked;
    return bots_task(std::move(call));
}

Effect reduce_bots(AppState& s, msg::BotNameChanged m) {
    s.bots.bot_name_input = std::move(m.text);
    return Effect::none();
}

Effect reduce_bots(AppState& s, msg::BotInputChanged m) {
    s.bots.bot_invite_username = std::move(m.text);
    return Effect::none();
}

Effect reduce_bots(AppState& s, msg::CreateBot) {
    if (!can_call(s)) return Effect::none();
    const std::string name(text::trim(s.bots.bot_name_input));
    // Measured after trimming, so " a " counts as 1 and is refused while "ab" passes.
    if (name.size() < 2) {
        s.bots.bots_notice = bots_error_notice("Bot needs a name (min 2 chars)");
        return Effect::none();
    }
    auto call = bots_call(s, AdminTask::CreateBot);
    job::with(call, "name", name);
    // The name goes along a second time beside the request's arguments, in the call's own value
    // field.
    call.value = name;
    return bots_task(std::move(call));
}

// The typed name is cleared only on success, so after a failure it is still there to send again.
Effect reduce_bots(AppState& s, msg::BotCreated m) {
    auto& b = s.bots;
    if (!m.result) {
        b.bots_notice = bots_failed(SettingsCause::BotCreateFailed, std::move(m.result.error()));
        return Effect::none();
    }
    b.bot_name_input.clear();
    // Moves only the token out of the result; the label is still read on the next line.
    b.new_bot_token = std::move(m.result->token);
    b.bots_notice = Notice{"Created " + m.result->label + " \u2014 copy token now!", false};
    s.set_toast(ToastCause::BotCreated);
    // Takes a new number, so a list fetched before this bot existed is dropped if it arrives now.
    return load_my_bots(s);
}

Effect reduce_bots(AppState& s, msg::LoadMyBots) { return load_my_bots(s); }

Effect reduce_bots(AppState& s, msg::MyBotsLoaded m) {
    // An earlier fetch can answer after a later one, with a list from before a bot was made or
    // deleted: only the last fetch's answer, list or failure, is shown.
    if (m.asked != s.bots.list_asked) return Effect::none();
    // A list that could not be read leaves the last one shown and says why.
    if (m.error) {
        s.bots.bots_notice = bots_failed(SettingsCause::BotsListFailed, std::move(*m.error));
        return Effect::none();
    }
    s.bots.my_bots = std::move(m.bots);
    return Effect::none();
}

Effect reduce_bots(AppState& s, msg::InviteBotToServer) {
    if (!can_call(s)) return Effect::none();
    // Checked before the name, so without an open server the notice appears even when the field is
    // blank. A blank name with a server open does nothing and says nothing.
    if (!s.servers.selected_server_id) {
        s.bots.bots_notice = bots_error_notice("Open a server first");
        return Effect::none();
    }
    const std::string username(text::trim(s.bots.bot_invite_username));
    if (username.empty()) return Effect::none();
    auto call = bots_call(s, AdminTask::InviteBot);
    job::with(call, "serverId", *s.servers.selected_server_id);
    job::with(call, "botUsername", username);
    return bots_task(std::move(call));
}

Effect reduce_bots(AppState& s, msg::BotInvitedToServer m) {
    if (m.error) {
        s.bots.bots_notice = bots_failed(SettingsCause::BotInviteFailed, std::move(*m.error));
        return Effect::none();
    }
    // Emptied for the next bot only once this one was added; a failed try keeps the name.
    s.bots.bot_invite_username.clear();
    s.set_toast(ToastCause::BotInvited);
    return Effect::none();
}

// Nothing changes until the answer: a token still on show stays until BotTokenRegenerated replaces
// it, and a failure leaves it there.
Effect reduce_bots(AppState& s, msg::RegenerateBotToken m) {
    if (!can_call(s)) return Effect::none();
    auto call = bots_call(s, AdminTask::RegenerateBotToken);
    job::with(call, "botId", std::move(m.bot_id));
    return bots_task(std::move(call));
}

Effect reduce_bots(AppState& s, msg::BotTokenRegenerated m) {
    if (!m.result) {
        s.bots.bots_notice = bots_failed(SettingsCause::BotTokenFailed, std::move(m.result.error()));
        return Effect::none();
    }
    s.bots.new_bot_token = std::move(*m.result);
    s.bots.bots_notice = Notice{"New token ready \u2014 copy it now", false};
    return Effect::none();
}

Effect reduce_bots(AppState& s, msg::DestroyBot m) {
    if (!can_call(s)) return Effect::none();
    auto call = bots_call(s, AdminTask::DestroyBot);
    job::with(call, "botId", std::move(m.bot_id));
    return bots_task(std::move(call));
}

// The bot stays in my_bots until the fetch asked for here answers; a failed deletion leaves the
// list alone and only sets the notice.
Effect reduce_bots(AppState& s, msg::BotDestroyed m) {
    if (m.error) {
        s.bots.bots_notice = bots_failed(SettingsCause::BotDeleteFailed, std::move(*m.error));
        return Effect::none();
    }
    s.set_toast(ToastCause::BotDeleted);
    return emit_message(AdminMsg{msg::LoadMyBots{}});
}

Effect reduce_bots(AppState& s, msg::HideBotToken) {
    // In the handlers here only creating a bot or renewing its token fills this again, so a hidden
    // token does not come back by loading the list.
    s.bots.new_bot_token.reset();
    return Effect::none();
}

}  // namespace quorvane::update
