#pragma once
// Every task request as one type: what the effect runner starts and a test reads. Reducer files
// do not include this (state/effect.hpp says why).
#include <variant>

#include "state/effect.hpp"
#include "state/jobs/admin.hpp"
#include "state/jobs/calls.hpp"
#include "state/jobs/connection.hpp"
#include "state/jobs/conversations.hpp"
#include "state/jobs/crypto.hpp"
#include "state/jobs/friends.hpp"
#include "state/jobs/messages.hpp"
#include "state/jobs/prefs.hpp"
#include "state/jobs/servers.hpp"
#include "state/jobs/settings.hpp"
#include "state/jobs/update.hpp"
#include "state/message_box.hpp"

namespace quorvane {

namespace job {
//! Delivers a ready message as a task result: it reaches the app channel behind the messages
//! already waiting, so a follow-up is never handled inside the step that made it. Boxed, so
//! that completing Job does not complete every message.
struct Emit { MessageBox msg; };
}  // namespace job

//! One task request; areas add their own variant as their tasks are built (and name it in
//! effect_tasks.cpp's list of task types).
using JobVariant = std::variant<job::Emit, ConnectionJob, SettingsJob, CryptoJob, ConversationJob, AdminJob, MessageJob,
                                FriendsJob, PrefsJob, ServersJob, UpdateJob, CallsJob>;

//! A class rather than an alias for the reason StateMsg is one: its moves and destruction are
//! compiled once, in job.cpp and job_moves.cpp.
struct Job : JobVariant {
    using JobVariant::JobVariant;
    Job(const Job&);
    Job(Job&&) noexcept;
    //! A job carries a message, and messages are never copied over one another.
    Job& operator=(const Job&) = delete;
    Job& operator=(Job&&) noexcept;
    ~Job();
};

}  // namespace quorvane
