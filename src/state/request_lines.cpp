/*
 * Turns results and failures of clearing, pinning, group creation, verification and links into the
 * sentences the user reads. The patterns stand together at the top, and the functions below pick
 * one and fill its placeholders, or frame a failure with it. The two functions that read the state
 * give nothing while their error is absent. The same patterns feed the catalogue, so a sentence is
 * worded in one place.
 */
#include "state/request_lines.hpp"

#include <array>

#include "state/app_state.hpp"
#include "state/failure_lines.hpp"
#include "state/line_words.hpp"
#include "util/count_text.hpp"

namespace quorvane::status {

namespace {

constexpr std::string_view cleared_none = "Chat cleared (server + local caches)";
constexpr std::string_view cleared_some = "Chat cleared \u00b7 {n} removed from server";
constexpr std::string_view stopped = "stopped after {n} with {m} removed; some messages may remain on the server";
constexpr std::string_view pin_failed = "Could not pin the message: {detail}";
constexpr std::string_view unpin_failed = "Could not unpin the message: {detail}";
constexpr std::string_view group_incomplete = "Enter a name and select at least one friend";
constexpr std::string_view group_failed = "Could not create the group: {detail}";

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a cause is added. It is constexpr because the table below calls it while compiling.
constexpr std::string_view links_pattern(LinksCause cause) {
    using C = LinksCause;
    switch (cause) {
        case C::LinkNotRead: return "Could not open the link: {detail}";
        case C::JoinFailed: return "Could not join the server: {detail}";
        case C::SearchFailed: return "Could not search the messages: {detail}";
    }
    return {};
}

// Kept by hand: a new pattern or links cause has to be added here too, or the catalogue will not
// list it. The array has static storage, so the span handed out by request_catalogue stays valid
// for the whole run.
constexpr auto fixed_texts = std::to_array<std::string_view>({
    cleared_none, cleared_some, stopped, pin_failed, unpin_failed, group_incomplete, group_failed,
    links_pattern(LinksCause::LinkNotRead), links_pattern(LinksCause::JoinFailed),
    links_pattern(LinksCause::SearchFailed),
});

}  // namespace

std::string clear_stopped_words(const ClearStopped& s) {
    // The inner call fills the passes and leaves "{m}" standing, and its result is the pattern for
    // the outer call, which fills the removed messages.
    return filled(filled(stopped, "{n}", text::counted(s.passes, "pass", "passes")), "{m}",
                  text::counted(s.removed, "message", "messages"));
}

std::string chat_cleared_text(std::uint64_t removed) {
    // A count of zero gets its own sentence without a number.
    if (removed == 0) return std::string(cleared_none);
    return filled(cleared_some, "{n}", text::counted(removed, "message", "messages"));
}

std::string pin_failure_text(bool pin, const client::Failure& failure) {
    return framed(pin ? pin_failed : unpin_failed, failure);
}

std::optional<std::string> group_error_text(const AppState& state) {
    const auto& line = state.conversations.group_error;
    if (!line) return std::nullopt;
    switch (line->cause) {
        case GroupLine::Cause::Incomplete: return std::string(group_incomplete);
        // Leaves the switch for the framed line below, the one case that needs the failure kept in
        // the line.
        case GroupLine::Cause::CreateFailed: break;
    }
    return framed(group_failed, line->failure);
}

std::optional<std::string> verify_text(const AppState& state) {
    const auto& line = state.verify.verify_error;
    if (!line) return std::nullopt;
    // A failed call in its kind's words, as the sign-in view says it; a check of the form as it is.
    return line->cause == AuthCause::Failed ? failure_detail(line->failure) : line->detail;
}

std::string links_text(LinksCause cause, const client::Failure& failure) { return framed(links_pattern(cause), failure); }

std::span<const std::string_view> request_catalogue() { return fixed_texts; }

}  // namespace quorvane::status
