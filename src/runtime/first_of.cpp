/*
 * Keeps a caller's strand or makes a new one; target() matches exact types, hence two tests.
 */
#include "runtime/first_of.hpp"

namespace quorvane::runtime::detail {

Executor race_strand(const Executor& ex) {
    if (ex.target<asio::strand<Executor>>() || ex.target<asio::strand<asio::io_context::executor_type>>()) return ex;
    return asio::make_strand(ex);
}

}  // namespace quorvane::runtime::detail
