#pragma once
// The one error type of the transport library: a kind and its detail, shown as a fixed prefix
// followed by the detail.
#include <cstdint>
#include <expected>
#include <string>
#include <system_error>

namespace tessaloy {

enum class ErrorKind {
  InvalidInvite,
  InviteExpired,
  InvalidCredentials,
  Io,
  Crypto,
  Framing,
  Session,
  Timeout,
  ConnectionFailed,
  Relay,
  Protocol,
  Identity,
  UntrustedCertificate,  // the relay's TLS certificate did not verify
};

struct TransportError {
  ErrorKind kind;
  std::string detail;           // the text, or the I/O error's own description
  std::uint64_t expires_at = 0;  // InviteExpired only

  static TransportError invalid_invite(std::string d) { return {ErrorKind::InvalidInvite, std::move(d)}; }
  static TransportError invite_expired(std::uint64_t at) { return {ErrorKind::InviteExpired, {}, at}; }
  static TransportError invalid_credentials(std::string d) { return {ErrorKind::InvalidCredentials, std::move(d)}; }
  static TransportError io(const std::error_code& ec) { return {ErrorKind::Io, ec.message()}; }
  static TransportError io(std::string d) { return {ErrorKind::Io, std::move(d)}; }
  static TransportError crypto(std::string d) { return {ErrorKind::Crypto, std::move(d)}; }
  static TransportError framing(std::string d) { return {ErrorKind::Framing, std::move(d)}; }
  static TransportError session(std::string d) { return {ErrorKind::Session, std::move(d)}; }
  static TransportError timeout(std::string d) { return {ErrorKind::Timeout, std::move(d)}; }
  static TransportError connection_failed(std::string d) { return {ErrorKind::ConnectionFailed, std::move(d)}; }
  static TransportError relay(std::string d) { return {ErrorKind::Relay, std::move(d)}; }
  static TransportError protocol(std::string d) { return {ErrorKind::Protocol, std::move(d)}; }
  static TransportError identity(std::string d) { return {ErrorKind::Identity, std::move(d)}; }
  static TransportError untrusted_certificate(std::string d) { return {ErrorKind::UntrustedCertificate, std::move(d)}; }

  // The display text: the kind's prefix followed by the detail.
  std::string to_string() const;
};

template <class T>
using Result = std::expected<T, TransportError>;
using Status = std::expected<void, TransportError>;

inline std::unexpected<TransportError> fail(TransportError e) { return std::unexpected(std::move(e)); }

}  // namespace tessaloy
