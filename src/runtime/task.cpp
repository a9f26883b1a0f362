#include "runtime/task.hpp"

#include <string>

#include <boost/asio/multiple_exceptions.hpp>
#include <boost/system/system_error.hpp>

#include "util/log.hpp"

namespace quorvane::runtime {

void TaskHandle::abort() const {
    if (!s_ || is_finished()) return;
    // A cancellation signal may only be emitted from the task's own context.
    asio::post(s_->strand, [s = s_] { s->signal.emit(asio::cancellation_type::terminal); });
}

namespace detail {

void report_task_failure(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const asio::multiple_exceptions& err) {
        // A select whose every branch was aborted: the first failure says why.
        report_task_failure(err.first_exception());
    } catch (const boost::system::system_error& err) {
        // An aborted task ends with operation_aborted: that is the abort working, not a fault.
        if (err.code() == asio::error::operation_aborted) return;
        log::line(std::string("[rt] task failed: ") + err.what());
    } catch (const std::exception& err) {
        log::line(std::string("[rt] task failed: ") + err.what());
    } catch (...) {
        log::line("[rt] task failed: unknown error");
    }
}

}  // namespace detail
}  // namespace quorvane::runtime
