#include "net/client/presence_lookup.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>


#include "records/value/json_readers.hpp"
#include "records/value/value_readers.hpp"
#include "runtime/watch.hpp"

namespace quorvane::client {

namespace asio = boost::asio;

runtime::Task<std::optional<api::RestValue>> fetch_presence(ApiHandle client, std::string user_id) {
    if (user_id.empty()) co_return std::nullopt;
    auto reply = co_await send_request(std::move(client), Method::Get, "/presence/" + path_segment(user_id));
    if (!reply) co_return std::nullopt;
    co_return std::move(*reply);
}

runtime::Task<LastSeen> fetch_last_seen(ApiHandle client, std::string user_id) {
    if (user_id.empty()) co_return LastSeen{std::move(user_id), 0};
    auto reply = co_await send_request(std::move(client), Method::Get, "/presence/" + path_segment(user_id));
    if (!reply) co_return LastSeen{std::move(user_id), 0};
    const api::RestValue* member = api::rest_member(*reply, "last_seen_at");
    if (!member) member = api::rest_member(*reply, "lastSeenAt");
    const std::int64_t at = member && member->is_number() ? api::saturating_i64(member->get<double>()) : 0;
    co_return LastSeen{std::move(user_id), at};
}

namespace {

template <class Result>
using Lookup = runtime::Task<Result> (*)(ApiHandle, std::string);

template <class Result>
struct Batch {
    ApiHandle client;
    Lookup<Result> lookup = nullptr;
    std::vector<std::string> ids;
    std::vector<Result> results;
    std::atomic<std::size_t> next{0};
    //! Set when the waiter is gone: the workers take no further id.
    std::atomic<bool> abandoned{false};
    //! Workers still running; the last one to end tells the waiter through `ended`.
    std::atomic<std::size_t> running{0};
    runtime::Watch<bool> ended{false};
    std::mutex failed_lock;
    std::exception_ptr failure;
};

//! Takes the next id until none is left; so the batch never has more requests in flight than workers.
template <class Result>
runtime::Task<void> worker(std::shared_ptr<Batch<Result>> batch) {
    for (;;) {
        if (batch->abandoned.load()) co_return;
        const std::size_t i = batch->next.fetch_add(1);
        if (i >= batch->ids.size()) co_return;
        auto pending = batch->lookup(batch->client, batch->ids[i]);
        auto result = co_await std::move(pending);
        batch->results[i] = std::move(result);
    }
}

template <class Result>
struct Abandon {
    Batch<Result>& batch;
    ~Abandon() { batch.abandoned.store(true); }
};

// The workers are joined by a count, not by asio's parallel group: on a multi-threaded executor
// the group can forward a cancellation of its waiter into a worker that has finished on another
// thread, into a cancellation slot that is gone (the crash this road once showed fits that). These
// workers take no cancellation: an aborted waiter leaves each to end after the lookup it is in.
template <class Result>
runtime::Task<std::vector<Result>> run_batch(ApiHandle client, Lookup<Result> lookup, std::vector<std::string> ids,
                                            std::size_t in_flight) {
    auto batch = std::make_shared<Batch<Result>>();
    batch->client = std::move(client);
    batch->lookup = lookup;
    batch->results.resize(ids.size());
    batch->ids = std::move(ids);
    const std::size_t workers = std::min(std::max<std::size_t>(in_flight, 1), batch->ids.size());
    if (workers == 0) co_return std::move(batch->results);
    const Abandon<Result> abandon{*batch};
    auto ended = batch->ended.subscribe();
    batch->running.store(workers);
    auto executor = co_await asio::this_coro::executor;
    for (std::size_t w = 0; w < workers; ++w) {
        asio::co_spawn(executor, worker(batch), [batch](std::exception_ptr failure) {
            if (failure) {
                std::lock_guard noted(batch->failed_lock);
                if (!batch->failure) batch->failure = failure;
            }
            if (batch->running.fetch_sub(1) == 1) batch->ended.set(true);
        });
    }
    while (!batch->ended.get()) co_await ended.changed();
    std::lock_guard noted(batch->failed_lock);
    if (batch->failure) std::rethrow_exception(batch->failure);
    co_return std::move(batch->results);
}

}  // namespace

runtime::Task<std::vector<std::optional<api::RestValue>>> fetch_presences(ApiHandle client,
                                                                          std::vector<std::string> ids,
                                                                          std::size_t in_flight) {
    return run_batch<std::optional<api::RestValue>>(std::move(client), &fetch_presence, std::move(ids), in_flight);
}

runtime::Task<std::vector<LastSeen>> fetch_last_seen_of(ApiHandle client, std::vector<std::string> ids,
                                                        std::size_t in_flight) {
    return run_batch<LastSeen>(std::move(client), &fetch_last_seen, std::move(ids), in_flight);
}

}  // namespace quorvane::client
