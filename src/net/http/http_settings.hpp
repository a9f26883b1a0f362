#pragma once
// The HTTP client's limits as a plain value, so that whoever only hands them on (a job, the
// state) need not include the client itself.
#include <chrono>
#include <cstddef>
#include <string>

namespace quorvane::client {

struct HttpSettings {
    //! Name resolution, TCP connect and TLS handshake of a new connection.
    std::chrono::steady_clock::duration connect_timeout = std::chrono::seconds(10);
    //! From the first byte sent to the last byte of the reply read.
    std::chrono::steady_clock::duration request_timeout = std::chrono::seconds(30);
    //! Largest reply body accepted.
    std::size_t body_limit = std::size_t{64} * 1024 * 1024;
    //! Idle connections kept per host.
    std::size_t max_idle_per_host = 8;
    //! Further trusted CA certificates (PEM) beside the system store; empty in production.
    std::string extra_ca_pem;
};

}  // namespace quorvane::client
