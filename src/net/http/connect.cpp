/*
 * Opens the connection a request runs on: a URL is split into a Target, its host is looked up, and
 * a plain or TLS stream is connected to one of the addresses found. Failures come back as values,
 * worded by transport_failure and, for a stream, with a cause where one is known. One deadline
 * covers lookup, connect and handshake together. It is lifted before the stream is handed over, so
 * whoever uses the stream next sets limits of their own.
 */
#include "net/http/connect.hpp"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/url/parse.hpp>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include "runtime/channel.hpp"
#include "runtime/select.hpp"

namespace quorvane::client {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ssl = asio::ssl;
using asio::ip::tcp;
using runtime::Task;
using namespace runtime::awaitable_operators;

namespace {

// Makes asio's operations return their error code as part of the result where they would otherwise
// throw it.
constexpr auto as_result = asio::as_tuple(asio::use_awaitable);

struct Scheme {
    boost::urls::scheme id;
    bool tls;
    const char* port;
};
// The schemes accepted, each with the port used when the URL names none. A scheme outside this
// table is refused by parse_target.
constexpr Scheme schemes[] = {
    {boost::urls::scheme::http, false, "80"},
    {boost::urls::scheme::https, true, "443"},
    {boost::urls::scheme::ws, false, "80"},
    {boost::urls::scheme::wss, true, "443"},
};

}  // namespace

// Splits an absolute URL into what the connection and the request line need. A wss URL with just a
// host and the query x=1 gives TLS, port 443 and the path "/?x=1". A fragment is not carried over.
std::expected<Target, std::string> parse_target(std::string_view url) {
    auto parsed = boost::urls::parse_uri(url);
    if (!parsed) return std::unexpected("invalid URL: " + parsed.error().message());
    const auto& u = *parsed;
    const Scheme* scheme = nullptr;
    for (const auto& s : schemes)
        if (u.scheme_id() == s.id) scheme = &s;
    if (!scheme) return std::unexpected("unsupported URL scheme: " + std::string(u.scheme()));
    Target t;
    t.tls = scheme->tls;
    // This is the bare host, without the brackets of an IPv6 literal, as the lookup and the
    // certificate check want it. host_header below keeps the brackets and any port the URL wrote.
    t.host = u.host_address();
    if (t.host.empty()) return std::unexpected(std::string("invalid URL: no host"));
    t.port = u.has_port() ? std::string(u.port()) : scheme->port;
    t.host_header = u.encoded_host_and_port();
    t.path_and_query = u.encoded_path().empty() ? "/" : std::string(u.encoded_path());
    if (u.has_query()) t.path_and_query += "?" + std::string(u.encoded_query());
    return t;
}

std::string transport_failure(Step step, const boost::system::error_code& ec) {
    struct Words {
        const char* failed;     // put before the system's description
        const char* timed_out;  // the whole text when the step ran out of time
    };
    static constexpr Words words[] = {
        {"dns error: ", "dns error: name lookup timed out"},
        {"connection failed: ", "connection timed out"},
        {"TLS connection failed: ", "connection timed out in the TLS handshake"},
        {"connection lost: ", "timed out waiting for the server"},
    };
    // The step's value is the index, so the rows above must stay in the order of Step's values.
    const Words& w = words[static_cast<int>(step)];
    // Beast reports an expired stream with this code, and look_up passes the same one when its own
    // timer wins, so both get the timeout wording.
    if (ec == beast::error::timeout) return w.timed_out;
    return w.failed + ec.message();
}

// Only parses the text, with no lookup; the error_code overload keeps a host name from throwing.
bool is_ip_literal(std::string_view host) {
    boost::system::error_code ec;
    asio::ip::make_address(host, ec);
    return !ec;
}

namespace {

Task<std::expected<Endpoints, std::string>> system_resolve(std::string host, std::string port) {
    tcp::resolver resolver(co_await asio::this_coro::executor);
    auto [ec, found] = co_await resolver.async_resolve(host, port, as_result);
    if (ec) co_return std::unexpected(transport_failure(Step::Lookup, ec));
    co_return found;
}

// Runs apart from the request, so that the request can stop waiting for it.
Task<void> resolve_into(Resolve resolve, std::string host, std::string port,
                        runtime::Sender<std::expected<Endpoints, std::string>> found) {
    // `found` is moved into this task, so a lookup that ends after the deadline still has
    // somewhere to send its result.
    auto pending = resolve(std::move(host), std::move(port));
    auto result = co_await std::move(pending);
    found.send(std::move(result));
}

// SNI carries host names only; an address literal is checked against the certificate's address
// entries instead of its names. A failure here is the client's own: nothing was sent.
std::expected<void, OpenFailure> prepare_tls(SecureStream& s, const Target& t) {
    using Cause = NetworkCause;
    if (!is_ip_literal(t.host) && !SSL_set_tlsext_host_name(s.native_handle(), t.host.c_str()))
        return std::unexpected(OpenFailure{"TLS connection failed: cannot set the server name", Cause::NotSent});
    boost::system::error_code ec;
    // Both settings are needed: verify_peer makes a bad certificate end the handshake, and the
    // callback ties the certificate to this host. The second is tried only if the first succeeded,
    // so `ec` keeps the first error.
    s.set_verify_mode(ssl::verify_peer, ec);
    if (!ec) s.set_verify_callback(ssl::host_name_verification(t.host), ec);
    if (ec) return std::unexpected(OpenFailure{transport_failure(Step::Tls, ec), Cause::NotSent});
    return {};
}

// OpenSSL refuses an unknown authority, another host's certificate and an expired one alike with
// its verification failure.
bool refused_certificate(const boost::system::error_code& ec) {
    // The category is tested first, because an error number means something only within its own
    // category.
    return ec.category() == asio::error::get_ssl_category() &&
           ERR_GET_REASON(static_cast<unsigned long>(ec.value())) == SSL_R_CERTIFICATE_VERIFY_FAILED;
}

// Names no cause, so OpenFailure keeps its default, unlike the NotSent given where the client's
// own preparation fails.
std::unexpected<OpenFailure> unreached(Step step, const boost::system::error_code& ec) {
    return std::unexpected(OpenFailure{transport_failure(step, ec)});
}

}  // namespace

Task<std::expected<Endpoints, std::string>> look_up(const Target& t, std::chrono::steady_clock::time_point deadline,
                                                   Resolve resolve) {
    // An empty Resolve means the system's resolver; a caller may pass another.
    if (!resolve) resolve = &system_resolve;
    auto ex = co_await asio::this_coro::executor;
    auto [tx, rx] = runtime::make_channel<std::expected<Endpoints, std::string>>();
    // asio's resolver finishes a lookup only when the system's lookup returns, however late:
    // the request waits for its answer only until the deadline.
    asio::co_spawn(ex, resolve_into(std::move(resolve), t.host, t.port, std::move(tx)), asio::detached);
    asio::steady_timer deadline_timer(ex, deadline);
    // Ends as soon as either side is done: an answer has come or the deadline has passed.
    auto waiting = runtime::on_strand(rx.wait_ready() || deadline_timer.async_wait(asio::use_awaitable));
    co_await std::move(waiting);
    // The channel decides, not which of the two finished first: an answer that is there when the
    // deadline passes is still used.
    auto found = rx.try_recv();
    if (!found) co_return std::unexpected(transport_failure(Step::Lookup, beast::error::timeout));
    co_return std::move(*found);
}

// On success exactly one of the two streams is set, `secure` for a TLS target and `plain`
// otherwise. `t` and `tls` are not copied, so both must outlive the task.
Task<std::expected<OpenStream, OpenFailure>> open_stream(const Target& t, ssl::context* tls,
                                                         std::chrono::steady_clock::time_point deadline) {
    auto ex = co_await asio::this_coro::executor;
    auto endpoints = co_await look_up(t, deadline);
    if (!endpoints) co_return std::unexpected(OpenFailure{std::move(endpoints.error())});

    OpenStream out;
    if (!t.tls) {
        out.plain = std::make_unique<PlainStream>(ex);
        out.plain->expires_at(deadline);
        auto [ec, ep] = co_await out.plain->async_connect(*endpoints, as_result);
        if (ec) co_return unreached(Step::Connect, ec);
        // Without this the connect deadline would still stand and would cut off later reads and
        // writes.
        out.plain->expires_never();
        co_return out;
    }

    if (!tls) co_return std::unexpected(OpenFailure{"TLS connection failed: no TLS context", NetworkCause::NotSent});
    out.secure = std::make_unique<SecureStream>(ex, *tls);
    auto& s = *out.secure;
    // Must come before the handshake, whose first message already carries the server name.
    auto prepared = prepare_tls(s, t);
    if (!prepared) co_return std::unexpected(std::move(prepared.error()));
    auto& lowest = beast::get_lowest_layer(s);
    // The timer belongs to the TCP stream beneath the TLS one. It is set once and left running, so
    // the handshake gets only the time the connect left over.
    lowest.expires_at(deadline);
    auto [cec, ep] = co_await lowest.async_connect(*endpoints, as_result);
    if (cec) co_return unreached(Step::Connect, cec);
    auto [hec] = co_await s.async_handshake(ssl::stream_base::client, as_result);
    // Tested before the general case so that a refused certificate gets its own cause; the wording
    // is the same for both. With no error the category doesn't match and the test is false.
    if (refused_certificate(hec))
        co_return std::unexpected(OpenFailure{transport_failure(Step::Tls, hec), NetworkCause::UntrustedCertificate});
    if (hec) co_return unreached(Step::Tls, hec);
    lowest.expires_never();
    co_return out;
}

}  // namespace quorvane::client
