#pragma once
// The TLS context of one client's connections (system store, peer verification, TLS 1.2 at
// least), made with the first connection that needs it. Setting it up starts the TLS library and
// reads the whole system certificate store, a few megabytes that a backend reached over plain
// HTTP never needs.
#include <expected>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/ssl/context.hpp>

namespace quorvane::client {

class TlsContext {
public:
    //! `extra_ca_pem`: certificates trusted beside the system's, PEM; may be empty.
    explicit TlsContext(std::string extra_ca_pem = {});
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    //! The context, set up on the first call from any thread; or why it could not be, the same
    //! text on every call.
    std::expected<boost::asio::ssl::context*, std::string> get();

private:
    std::string extra_ca_pem_;
    std::once_flag once_;
    std::optional<boost::asio::ssl::context> context_;
    std::string error_;
};

}  // namespace quorvane::client
