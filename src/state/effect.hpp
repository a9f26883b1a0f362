#pragma once
// What a reducer step asks for next. An effect is data: each task is a request that names the
// task and owns its captures, and the effect runner turns it into the running task. So the
// reducer stays below the tasks it starts, and a test can read which tasks a step asked for.
#include <utility>
#include <variant>
#include <vector>

#include "state/jobs/admin.hpp"
#include "state/jobs/connection.hpp"
#include "state/jobs/conversations.hpp"
#include "state/jobs/crypto.hpp"
#include "state/jobs/messages.hpp"
#include "state/jobs/friends.hpp"
#include "state/jobs/prefs.hpp"
#include "state/jobs/servers.hpp"
#include "state/jobs/settings.hpp"
#include "state/jobs/update.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane {

namespace job {
//! Delivers a ready message as a task result: it reaches the app channel behind the messages
//! already waiting, so a follow-up is never handled inside the step that made it.
struct Emit { StateMsg msg; };
}  // namespace job

//! One task request; areas add their own variant as their tasks are built.
using Job = std::variant<job::Emit, ConnectionJob, SettingsJob, CryptoJob, ConversationJob, AdminJob, MessageJob, FriendsJob, PrefsJob,
                         ServersJob, UpdateJob>;

struct Effect {
    std::variant<std::monostate, Job, std::vector<Effect>> kind;

    static Effect none() { return {}; }
    static Effect task(Job job) { return {std::move(job)}; }
    //! Elements run in list order; a `none` among them stays and does nothing.
    static Effect batch(std::vector<Effect> effects) { return {std::move(effects)}; }

    bool is_none() const { return std::holds_alternative<std::monostate>(kind); }
};

//! The follow-up `msg` as a task of its own.
inline Effect emit_message(StateMsg msg) { return Effect::task(job::Emit{std::move(msg)}); }

}  // namespace quorvane
