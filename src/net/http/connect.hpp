#pragma once
// The one way to a server, shared by REST requests and the realtime socket: the URL's target,
// name lookup, TCP connect and TLS, all under one deadline. TLS sends a server name (SNI) only
// for a host name and checks the certificate against the host name or the address.
#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>

#include "net/http/network_cause.hpp"
#include "runtime/asio.hpp"

namespace quorvane::client {

struct Target {
    bool tls = false;
    std::string host;            // without brackets: for the lookup, SNI and the certificate check
    std::string port;            // the scheme's port when the URL names none
    std::string host_header;     // the Host header: brackets around an IPv6 address, the port when named
    std::string path_and_query;  // "/" at least
};

//! An absolute http, https, ws or wss URL; https and wss use TLS.
std::expected<Target, std::string> parse_target(std::string_view url);

//! Whether `host` is an IPv4 or IPv6 address rather than a name.
bool is_ip_literal(std::string_view host);

using PlainStream = boost::beast::tcp_stream;
using SecureStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;

//! A connected stream: exactly one of the two, TLS already negotiated for the second. Its time
//! limit is cleared.
struct OpenStream {
    std::unique_ptr<PlainStream> plain;
    std::unique_ptr<SecureStream> secure;
};

//! The step of reaching the server where a transport failure happened.
enum class Step { Lookup, Connect, Tls, Exchange };

//! A transport failure's words for the log, the system's description after the step: "connection
//! failed: Connection refused", "timed out waiting for the server". The user reads the cause's
//! line instead (status::failure_detail).
std::string transport_failure(Step step, const boost::system::error_code& ec);

using Endpoints = boost::asio::ip::tcp::resolver::results_type;
//! A name lookup: the system's (asio's resolver) unless a test hands in another.
using Resolve = std::function<runtime::Task<std::expected<Endpoints, std::string>>(std::string host, std::string port)>;

//! The addresses of the target's host, or a failure once `deadline` has passed: a lookup that
//! does not answer is abandoned then (it ends in the background).
runtime::Task<std::expected<Endpoints, std::string>> look_up(const Target& target,
                                                             std::chrono::steady_clock::time_point deadline,
                                                             Resolve resolve = {});

//! Why no stream opened: the words for the log, and the cause (NotSent for a connection that
//! could not be set up here, UntrustedCertificate for a server certificate that did not verify,
//! Unreached otherwise).
struct OpenFailure {
    std::string description;
    NetworkCause cause = NetworkCause::Unreached;
};

//! Looks the host up, connects and, for a TLS target, shakes hands with `tls` (required then),
//! all before `deadline`.
runtime::Task<std::expected<OpenStream, OpenFailure>> open_stream(const Target& target,
                                                                  boost::asio::ssl::context* tls,
                                                                  std::chrono::steady_clock::time_point deadline);

}  // namespace quorvane::client
