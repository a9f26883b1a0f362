#pragma once
// OpenSSL (libcrypto and libssl) opened at its first use rather than linked: a start that makes no
// TLS connection and no crypto call never maps it (about 1.7 MB resident at the sign-in screen:
// its symbol tables, relocations and relocated data). openssl_functions.cpp defines every OpenSSL
// function that code linked into the program calls over one table of the loaded ones, so the
// callers (ours, Asio's and Beast's TLS code in our files, the transport library's) stay as they
// are; nothing links OpenSSL, so a call missing from the table fails the build's link.
#include <expected>
#include <string>

namespace quorvane::platform {

//! Opens OpenSSL and finds every function of the table, once per process from whichever thread
//! comes first; later calls give the same answer. The error names the library or the function
//! that could not be found. Any OpenSSL call opens it as well: this says why it failed, where the
//! call itself only gives OpenSSL's failure (null, 0).
std::expected<void, std::string> load_openssl();

}  // namespace quorvane::platform
