#include "state/job.hpp"

namespace quorvane {

Job::Job(Job&&) noexcept = default;
Job& Job::operator=(Job&&) noexcept = default;

}  // namespace quorvane
