/*
 * Splits a backend reply into its text or a failure text, with both functions sharing one wording
 * for error replies.
 */
#include "records/value/reply_text.hpp"

namespace quorvane::api {

std::optional<std::string> api_error_text(const BackendReply& reply) {
    switch (reply.kind) {
        case BackendReply::Kind::Value: return std::nullopt;
        case BackendReply::Kind::ErrorMessage: return reply.message;
        case BackendReply::Kind::ErrorData: return debug_string(reply.value);
    }
    return std::nullopt;
}

std::expected<std::string, std::string> api_reply_text(BackendReply reply) {
    // The dereference relies on api_error_text having a text for both error kinds; a kind added
    // without a case there would give an empty optional here.
    if (reply.kind != BackendReply::Kind::Value) return std::unexpected(*api_error_text(reply));
    // The by-value parameter owns its string, so it can be moved out.
    if (auto* s = std::get_if<std::string>(&reply.value.v)) return std::move(*s);
    return std::unexpected(std::string("Unexpected server response"));
}

}  // namespace quorvane::api
