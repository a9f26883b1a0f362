/*
 * Runs the TLS setup as a chain in which each step needs the one before to succeed, so the first
 * failure's text is kept.
 */
#include "net/http/tls_context.hpp"

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <openssl/ssl.h>

namespace quorvane::client {

namespace ssl = boost::asio::ssl;

TlsContext::TlsContext(std::string extra_ca_pem) : extra_ca_pem_(std::move(extra_ca_pem)) {}

std::expected<ssl::context*, std::string> TlsContext::get() {
    std::call_once(once_, [this] {
        boost::system::error_code ec;
        auto& ctx = context_.emplace(ssl::context::tls_client);
        ctx.set_default_verify_paths(ec);
        if (!ec) ctx.set_verify_mode(ssl::verify_peer, ec);
        if (!ec && !extra_ca_pem_.empty()) ctx.add_certificate_authority(boost::asio::buffer(extra_ca_pem_), ec);
        // This OpenSSL call reports failure by its return value alone, so ec is set by hand.
        if (!ec && SSL_CTX_set_min_proto_version(ctx.native_handle(), TLS1_2_VERSION) != 1)
            ec = boost::asio::error::invalid_argument;
        if (ec) error_ = "TLS setup failed: " + ec.message();
    });
    // Tested first because context_ stays engaged even after a failed step.
    if (!error_.empty()) return std::unexpected(error_);
    // Points into this object, so it must not outlive it.
    return &*context_;
}

}  // namespace quorvane::client
