#pragma once
// What a reducer step asks for next. An effect is data: each task is a request that names the
// task and owns its captures, and the effect runner turns it into the running task. So the
// reducer stays below the tasks it starts, and a test can read which tasks a step asked for.
#include <utility>
#include <variant>
#include <vector>

#include "state/jobs/admin.hpp"
#include "state/jobs/calls.hpp"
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
using JobVariant = std::variant<job::Emit, ConnectionJob, SettingsJob, CryptoJob, ConversationJob, AdminJob, MessageJob,
                                FriendsJob, PrefsJob, ServersJob, UpdateJob, CallsJob>;

//! A class rather than an alias for the reason StateMsg is one: its moves and destruction are
//! compiled once, in effect.cpp.
struct Job : JobVariant {
    using JobVariant::JobVariant;
    Job(const Job&);
    Job(Job&&) noexcept;
    Job& operator=(const Job&);
    Job& operator=(Job&&) noexcept;
    ~Job();
};

//! Its special members are out of line (effect.cpp) like Job's, so a reducer that returns one
//! does not compile the destruction of every job.
struct Effect {
    std::variant<std::monostate, Job, std::vector<Effect>> kind;

    Effect();
    Effect(const Effect&);
    Effect(Effect&&) noexcept;
    Effect& operator=(const Effect&);
    Effect& operator=(Effect&&) noexcept;
    ~Effect();

    static Effect none();
    static Effect task(Job job);
    //! Elements run in list order; a `none` among them stays and does nothing.
    static Effect batch(std::vector<Effect> effects);

    bool is_none() const { return kind.index() == 0; }
};

//! The follow-up `msg` as a task of its own.
Effect emit_message(StateMsg msg);

}  // namespace quorvane
