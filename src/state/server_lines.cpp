// The server line (the sign-in view's and the header's) and the sign-in view's own line.
#include "records/value/convex_parse.hpp"
#include "state/app_state.hpp"
#include "state/failure_lines.hpp"
#include "state/line_words.hpp"
#include "state/status_lines.hpp"

namespace quorvane::status {

namespace {

using Line = ConnectionState::Line;

constexpr Line last_line = Line::RestoreFailed;
std::string_view server_pattern(Line line) {
    switch (line) {
        case Line::Connecting: return "Connecting to server...";
        case Line::Connected: return "Connected to server";
        case Line::Unreachable: return "Cannot reach the server";
        case Line::Reconnecting: return "Reconnecting\u2026";
        case Line::AlreadyConnected: return "Already connected";
        case Line::RestoreFailed: return "Could not restore your sign-in \u2014 press Retry";
    }
    return {};
}

// Nothing answers at the address tried: with where it is set when the built-in one is in use
// ("{detail}", `hinted`), else with what to check.
std::string unreachable_pattern(bool hinted) {
    constexpr std::string_view unreachable_at = "Cannot reach the server at {address}";
    return std::string(unreachable_at) + (hinted ? ". {detail}" : " \u2014 check that it is running and try again");
}

constexpr AuthCause last_cause = AuthCause::Untrusted;
// A check's words, the backend's or a failure's are the line's own: no pattern here.
std::string auth_pattern(AuthCause cause) {
    switch (cause) {
        case AuthCause::Said:
        case AuthCause::SavedSignIn:
        case AuthCause::Failed: return {};
        case AuthCause::StillConnecting: return "Still connecting\u2026 wait a second, or press Retry.";
        case AuthCause::NetworkError: return std::string(convex_parse::network_error);
        case AuthCause::Unreachable: return unreachable_pattern(false);
        case AuthCause::Untrusted: return std::string(convex_parse::certificate_untrusted);
    }
    return {};
}

}  // namespace

std::span<const std::string_view> server_catalogue() {
    static const Rows rows = [] {
        Rows all;
        add_each(all, every_value<last_line>(), server_pattern);
        add_each(all, every_value<last_cause>(), auth_pattern);
        add(all, unreachable_pattern(true));
        return all;
    }();
    return rows.views;
}

std::string server_text(const AppState& state) { return std::string(server_pattern(state.connection.line)); }

std::optional<std::string> auth_text(const AppState& state) {
    const auto& line = state.auth.auth_error;
    if (!line) return std::nullopt;
    const auto& c = state.connection;
    switch (line->cause) {
        case AuthCause::Said:
        case AuthCause::SavedSignIn: return line->detail;
        case AuthCause::Failed: return failure_detail(line->failure);
        case AuthCause::Unreachable: break;
        default: return auth_pattern(line->cause);
    }
    // The address tried, and where it is set when the built-in one is in use.
    const bool hinted = c.address_hint.has_value();
    return filled(unreachable_pattern(hinted), {{"{address}", c.api_url}, {"{detail}", hinted ? *c.address_hint : ""}});
}

}  // namespace quorvane::status
