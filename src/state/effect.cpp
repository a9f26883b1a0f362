#include "state/effect.hpp"

namespace quorvane {

Job::Job(const Job&) = default;
Job::Job(Job&&) noexcept = default;
Job& Job::operator=(const Job&) = default;
Job& Job::operator=(Job&&) noexcept = default;
Job::~Job() = default;

Effect::Effect() = default;
Effect::Effect(const Effect&) = default;
Effect::Effect(Effect&&) noexcept = default;
Effect& Effect::operator=(const Effect&) = default;
Effect& Effect::operator=(Effect&&) noexcept = default;
Effect::~Effect() = default;

Effect Effect::none() { return {}; }

Effect Effect::task(Job job) {
    Effect effect;
    effect.kind = std::move(job);
    return effect;
}

Effect Effect::batch(std::vector<Effect> effects) {
    Effect effect;
    effect.kind = std::move(effects);
    return effect;
}

Effect emit_message(StateMsg msg) { return Effect::task(job::Emit{std::move(msg)}); }

}  // namespace quorvane
