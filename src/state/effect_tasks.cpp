// Effect::task for each type a caller may hand over. Apart from effect.cpp: each builds a whole
// Job. emit_message is in emit_message.cpp.
#include <type_traits>
#include <utility>

#include "state/effect.hpp"
#include "state/job.hpp"

namespace quorvane {

template <class AreaJob>
Effect Effect::task(AreaJob job) {
    Effect effect;
    // Built in place: converting an alternative to the variant would weigh it against every
    // other alternative, which costs more to compile than the job itself.
    if constexpr (std::is_same_v<AreaJob, Job>)
        effect.kind.emplace<JobBox>(std::move(job));
    else
        effect.kind.emplace<JobBox>(Job{std::in_place_type<AreaJob>, std::move(job)});
    return effect;
}

// The types a caller may hand over: Job and its alternatives. A new area's job variant joins
// here too (the link fails on one that did not).
template Effect Effect::task(Job);
template Effect Effect::task(job::Emit);
template Effect Effect::task(ConnectionJob);
template Effect Effect::task(SettingsJob);
template Effect Effect::task(CryptoJob);
template Effect Effect::task(ConversationJob);
template Effect Effect::task(AdminJob);
template Effect Effect::task(MessageJob);
template Effect Effect::task(FriendsJob);
template Effect Effect::task(PrefsJob);
template Effect Effect::task(ServersJob);
template Effect Effect::task(UpdateJob);
template Effect Effect::task(CallsJob);

}  // namespace quorvane
