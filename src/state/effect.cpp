#include "state/effect.hpp"

#include <type_traits>
#include <utility>

#include "state/job.hpp"

namespace quorvane {

Job::Job(const Job&) = default;
Job::Job(Job&&) noexcept = default;
Job& Job::operator=(Job&&) noexcept = default;
Job::~Job() = default;

JobBox::JobBox(Job job) : job_(std::make_unique<Job>(std::move(job))) {}
JobBox::JobBox(const JobBox& other) : job_(std::make_unique<Job>(*other.job_)) {}
JobBox::JobBox(JobBox&&) noexcept = default;
JobBox& JobBox::operator=(const JobBox& other) {
    if (this != &other) job_ = std::make_unique<Job>(*other.job_);
    return *this;
}
JobBox& JobBox::operator=(JobBox&&) noexcept = default;
JobBox::~JobBox() = default;

Effect::Effect() = default;
Effect::Effect(const Effect&) = default;
Effect::Effect(Effect&&) noexcept = default;
Effect& Effect::operator=(const Effect&) = default;
Effect& Effect::operator=(Effect&&) noexcept = default;
Effect::~Effect() = default;

Effect Effect::none() { return {}; }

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

Effect Effect::batch(std::vector<Effect> effects) {
    Effect effect;
    effect.kind = std::move(effects);
    return effect;
}

Job* Effect::job() {
    auto* box = std::get_if<JobBox>(&kind);
    return box ? &**box : nullptr;
}

const Job* Effect::job() const {
    const auto* box = std::get_if<JobBox>(&kind);
    return box ? &**box : nullptr;
}

template <class AreaMsg>
Effect emit_message(AreaMsg msg) {
    if constexpr (std::is_same_v<AreaMsg, StateMsg>)
        return Effect::task(job::Emit{std::move(msg)});
    else
        return Effect::task(job::Emit{StateMsg{std::in_place_type<AreaMsg>, std::move(msg)}});
}

// The types a caller may hand over: Job and StateMsg and their alternatives. A new area's job or
// message variant joins here too (the link fails on one that did not).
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
template Effect emit_message(StateMsg);
template Effect emit_message(ConnectionMsg);
template Effect emit_message(WindowMsg);
template Effect emit_message(LinksMsg);
template Effect emit_message(ResultMsg);
template Effect emit_message(FriendsMsg);
template Effect emit_message(CallsMsg);
template Effect emit_message(SettingsMsg);
template Effect emit_message(CryptoMsg);
template Effect emit_message(ConversationsMsg);
template Effect emit_message(MessagesMsg);
template Effect emit_message(AdminMsg);
template Effect emit_message(ServersMsg);
template Effect emit_message(RolesMsg);
template Effect emit_message(PeerMsg);

}  // namespace quorvane
