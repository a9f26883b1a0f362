#pragma once
// What a reducer step asks for next. An effect is data: each task is a request that names the
// task and owns its captures, and the effect runner turns it into the running task. So the
// reducer stays below the tasks it starts, and a test can read which tasks a step asked for.
//
// The job itself is held by pointer: a reducer file builds, batches and returns effects knowing
// only its own area's jobs and messages, and only the files that start or read a job see every
// job type (state/job.hpp). Completing those types is what made each reducer file heavy.
#include <variant>
#include <vector>

#include "state/deep_box.hpp"

namespace quorvane {

struct Job;

//! One task request; copies are deep (the members are instantiated in job.cpp).
using JobBox = DeepBox<Job>;
extern template class DeepBox<Job>;

//! Its special members are out of line (effect.cpp, job.cpp), so a reducer that returns one does not
//! compile the destruction of every job.
struct Effect {
    std::variant<std::monostate, JobBox, std::vector<Effect>> kind;

    Effect();
    Effect(const Effect&);
    Effect(Effect&&) noexcept;
    Effect& operator=(const Effect&);
    Effect& operator=(Effect&&) noexcept;
    ~Effect();

    static Effect none();
    //! One task. `AreaJob` is one of Job's alternatives (an area's job variant or `job::Emit`)
    //! or Job itself; effect_tasks.cpp builds the Job, so a caller needs only its own area's jobs.
    template <class AreaJob>
    static Effect task(AreaJob job);
    //! Elements run in list order; a `none` among them stays and does nothing.
    static Effect batch(std::vector<Effect> effects);

    bool is_none() const { return kind.index() == 0; }
    //! The task asked for; none when the effect is empty or a list.
    Job* job();
    const Job* job() const;
};

//! The follow-up `msg` as a task of its own. `AreaMsg` is one of StateMsg's alternatives (an
//! area's message variant) or StateMsg itself, so a caller needs only the area it sends to.
template <class AreaMsg>
Effect emit_message(AreaMsg msg);

}  // namespace quorvane
