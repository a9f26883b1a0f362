/*
 * Type-erases the executor, so one signature takes a strand, an io_context or a pool alike; code
 * that must know the concrete kind asks with target().
 */
#pragma once
// The names every asynchronous module of the client uses from Boost.Asio.
#include <boost/asio/any_completion_handler.hpp>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/append.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace quorvane::runtime {

namespace asio = boost::asio;
using Executor = asio::any_io_executor;
// Lazy: the body starts only when the task is awaited or handed to co_spawn.
template <class T = void>
using Task = asio::awaitable<T>;
using asio::use_awaitable;
using ErrorCode = boost::system::error_code;

}  // namespace quorvane::runtime
