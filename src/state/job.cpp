#include "state/job.hpp"

#include "state/deep_box_members.hpp"

#include <memory>
#include <utility>

namespace quorvane {

Job::Job(const Job&) = default;
Job::Job(Job&&) noexcept = default;
Job& Job::operator=(Job&&) noexcept = default;
Job::~Job() = default;

template class DeepBox<Job>;

}  // namespace quorvane
