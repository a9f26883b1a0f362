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
#include "state/jobs/emit.hpp"
#include "state/jobs/friends.hpp"
#include "state/jobs/messages.hpp"
#include "state/jobs/prefs.hpp"
#include "state/jobs/servers.hpp"
#include "state/jobs/settings.hpp"
#include "state/jobs/update.hpp"

namespace quorvane {

//! One task request; areas add their own variant as their tasks are built (and name it in
//! effect_tasks.cpp's list of task types).
using JobVariant = std::variant<job::Emit, ConnectionJob, SettingsJob, CryptoJob, ConversationJob, AdminJob, MessageJob,
                                FriendsJob, PrefsJob, ServersJob, UpdateJob, CallsJob>;

//! A class rather than an alias for the reason StateMsg is one: its copy, moves and destruction
//! are compiled once, in job.cpp (each area's own in state/jobs/).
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
