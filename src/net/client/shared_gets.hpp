#pragma once
// GET requests of one path that several tasks make at once: the lists of an opened server all
// read its detail, which for a large server is megabytes that the backend writes and the client
// reads. The tasks that ask for a path before its request goes out share that request and its
// reply's text; one that asks after it went out makes a request of its own, since that reply may
// be older than whatever made it ask.
#include <chrono>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "net/client/client.hpp"

namespace quorvane::client {

using SharedReply = std::shared_ptr<const std::expected<std::string, RestFailure>>;

struct SharedGets {
    //! How long the first asker waits for the others before the request goes out: the lists that
    //! a step starts or a notice wakes ask within it.
    static constexpr std::chrono::milliseconds shipped_gather{1};

    struct Pending;
    std::chrono::steady_clock::duration gather = shipped_gather;
    std::mutex lock;
    std::map<std::string, std::shared_ptr<Pending>, std::less<>> gathering;  // by path, not sent yet
};

//! The text of GET `path` (as send_rest_text gives it), shared with the other tasks of `client`
//! that ask for the same path before its request goes out.
runtime::Task<SharedReply> shared_get_text(ApiHandle client, std::string path);

}  // namespace quorvane::client
