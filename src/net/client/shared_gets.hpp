#pragma once
// GET requests of one path that several tasks make at once: the lists of an opened server all
// read its detail, which for a large server is megabytes that the backend writes and the client
// reads. The tasks that ask for a path before its request goes out share that request and its
// reply's text; one that asks while it is on its way shares it too when nothing has changed since
// it went out (no realtime frame came, no write of this client ended, the socket did not open
// again), since whatever made it ask is then older than the request. Otherwise it makes a request
// of its own. Those that read the text the same way share that read too.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "net/client/client.hpp"

namespace quorvane::client {

using SharedText = std::expected<std::string, RestFailure>;
using SharedReply = std::shared_ptr<const SharedText>;

struct SharedGets {
    //! How long the first asker waits for the others before the request goes out: the lists that
    //! a step starts or a notice wakes ask within it.
    static constexpr std::chrono::milliseconds shipped_gather{1};

    //! What has happened that a reply may not know of: the realtime frames published, the writes
    //! of this client that ended, the socket's openings.
    using Changes = std::array<std::uint64_t, 3>;

    struct Pending;
    std::chrono::steady_clock::duration gather = shipped_gather;
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Pending>, std::less<>> gathering;  // by path, not sent yet
    std::map<std::string, std::shared_ptr<Pending>, std::less<>> on_way;     // by path, sent, unanswered
    //! Counted as each request but a GET of this client is answered or fails.
    std::atomic<std::uint64_t> writes_ended{0};
};

//! What has happened so far that a reply may not know of.
SharedGets::Changes changes_now(const ApiClient& client);

//! The text of GET `path` (as send_rest_text gives it), shared with the other tasks of `client`
//! that ask for the same path before its request goes out.
runtime::Task<SharedReply> shared_get_text(ApiHandle client, std::string path);

// shared_get_read without its type: a reading is known by the address of its erased form, so
// askers of one reply that read it differently read alone.
namespace shared_reads {
using Erased = std::shared_ptr<const void>;
using ErasedReading = Erased (*)(const SharedText& text, std::span<const std::string> wishes);
runtime::Task<Erased> get(ApiHandle client, std::string path, ErasedReading reading, std::optional<std::string> wish);
template <auto Reading>
Erased erased(const SharedText& text, std::span<const std::string> wishes) {
    return Reading(text, wishes);
}
}  // namespace shared_reads

//! GET `path` as shared_get_text shares it, read by `Reading` (a function of the text and the
//! wishes, giving a `std::shared_ptr<const T>`) once for the askers of the same request and
//! reading: the first of them to need the read makes it, with the `wish` of every one that named
//! one, and the others take it. The askers of the text alone never wait for that read. A
//! reading that throws throws to the one making it, and the others then read alone.
template <auto Reading>
auto shared_get_read(ApiHandle client, std::string path, std::optional<std::string> wish)
    -> runtime::Task<decltype(Reading(std::declval<const SharedText&>(), std::span<const std::string>()))> {
    using Read = decltype(Reading(std::declval<const SharedText&>(), std::span<const std::string>()));
    auto getting = shared_reads::get(std::move(client), std::move(path), &shared_reads::erased<Reading>, std::move(wish));
    co_return std::static_pointer_cast<typename Read::element_type>(co_await std::move(getting));
}

}  // namespace quorvane::client
