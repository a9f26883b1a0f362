/*
 * Recognises two exact strand types; a strand over any other executor gives false.
 */
#include "runtime/select.hpp"

namespace quorvane::runtime {

bool is_strand(const Executor& ex) {
    return ex.target<asio::strand<Executor>>() || ex.target<asio::strand<asio::io_context::executor_type>>();
}

}  // namespace quorvane::runtime
