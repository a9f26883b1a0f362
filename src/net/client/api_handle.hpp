#pragma once
// The backend client as the state holds it: an opaque shared handle, and the few calls the
// reducer makes on it. Kept apart from client.hpp so that holding a handle never pulls in the
// HTTP stack.
#include <memory>
#include <optional>
#include <string>

#include "net/http/http_settings.hpp"

namespace quorvane::client {

struct ApiClient;
using ApiHandle = std::shared_ptr<ApiClient>;

//! The current session token (a copy), or none when signed out.
std::optional<std::string> session_token(const ApiClient& client);
//! Replaces the token and wakes every watcher, also when the new token equals the old one. A
//! different token empties the session memory.
void set_session_token(const ApiClient& client, std::optional<std::string> token);
//! The backend base URL without any trailing "/".
std::string base_url_of(const ApiClient& client);
//! The HTTP limits the client was made with, for a fresh client of the same backend.
HttpSettings http_settings_of(const ApiClient& client);
//! Starts the realtime socket task of this client; only the first call of all does.
void start_connection_once(const ApiHandle& client);

}  // namespace quorvane::client
