#pragma once
// The small backend calls the reducer starts as side results of a state change. Each gives
// its outcome as a value; the area that starts it wraps that into its own result message.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "net/client/client.hpp"
#include "net/http/http_client.hpp"
#include "runtime/asio.hpp"

namespace quorvane::effects {

using Bytes = std::vector<std::uint8_t>;

//! What `fetch_image` delivers: the bytes, or on failure the error text's bytes.
struct ImageFetched {
    bool failed = false;
    Bytes data;
    std::string url;
};

//! Turns a downloaded attachment into its plain bytes; none when it cannot be decrypted.
using Decrypt = std::function<std::optional<Bytes>(const Bytes&)>;

struct ImageRequest {
    std::string url;                       // absolute image URL
    std::optional<std::string> token;      // sent only to the backend's own origin
    std::string backend_base_url;          // the origin the token belongs to
    Decrypt decrypt;                       // set when the attachment's key and nonce are known
    client::HttpSettings http_settings{};  // a fresh client per download
};

//! GETs one image: "HTTP {status} {reason} for {url}" for a refused one, "Failed to decrypt
//! attachment" when decryption fails, else the HTTP client's description of the failure.
runtime::Task<ImageFetched> fetch_image(ImageRequest request);

//! Whether the token may go with a request to `url`: same scheme, host and port as the backend.
bool same_origin(std::string_view url, std::string_view backend_base_url);

struct ConversationStore {
    bool store = true;
    bool conversation_allows_storage = true;
};
//! "prefs:getConversationStore": each flag is false only when the reply says false; any
//! failure gives both true.
runtime::Task<ConversationStore> load_conversation_store(client::ApiHandle client, std::string token,
                                                         std::string conversation_id);

//! "peer:publishInvite": the identifying text handed back unchanged, and the error, if any.
runtime::Task<std::pair<std::string, std::optional<std::string>>> publish_invite(
    client::ApiHandle client, std::string token, std::string id, std::string conversation_id,
    std::string invite_payload, double expires_at);

//! "profile:setPublicKey"; the outcome is not shown.
runtime::Task<void> publish_public_key(client::ApiHandle client, std::string token, std::string public_key);

//! "conversations:markRead" and "typing:setTyping": no task without a client; the outcome is
//! not shown.
std::optional<runtime::Task<void>> mark_read(client::ApiHandle client, std::string token, std::string conversation_id);
std::optional<runtime::Task<void>> set_typing(client::ApiHandle client, std::string token,
                                              std::string conversation_id, bool typing);

//! "channels:moveChannel" up or down; the cleaned error, if any.
runtime::Task<std::optional<std::string>> move_channel(client::ApiHandle client, std::string token,
                                                       std::string channel_id, bool up);

}  // namespace quorvane::effects
