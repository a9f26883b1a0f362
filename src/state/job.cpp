#include "state/job.hpp"

#include <memory>
#include <utility>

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

}  // namespace quorvane
