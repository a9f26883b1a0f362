#include "state/effect.hpp"

#include <utility>

// Needs no job type whole: JobBox's members are in job.cpp beside Job's, Effect::task in
// effect_tasks.cpp and emit_message in emit_message.cpp.
namespace quorvane {

Effect::Effect() = default;
Effect::Effect(const Effect&) = default;
Effect::Effect(Effect&&) noexcept = default;
Effect& Effect::operator=(const Effect&) = default;
Effect& Effect::operator=(Effect&&) noexcept = default;
Effect::~Effect() = default;

Effect Effect::none() { return {}; }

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

}  // namespace quorvane
