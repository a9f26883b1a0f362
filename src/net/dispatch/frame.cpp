#include "net/dispatch/frame.hpp"

#include <algorithm>

#include "records/value/convex_parse.hpp"
#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::dispatch {

using api::BackendReply;
using api::BackendValue;

std::string_view name_of(OnFailure mapping) {
    switch (mapping) {
        case OnFailure::NoRequest: return "NoRequest";
        case OnFailure::Cleaned: return "Cleaned";
        case OnFailure::Passed: return "Passed";
        case OnFailure::NotFoundNull: return "NotFoundNull";
        case OnFailure::NotFoundNullPassed: return "NotFoundNullPassed";
        case OnFailure::ConflictGoesOn: return "ConflictGoesOn";
        case OnFailure::NotFoundTriesNext: return "NotFoundTriesNext";
        case OnFailure::Absorbed: return "Absorbed";
        case OnFailure::AnswerNull: return "AnswerNull";
        case OnFailure::AnswerEmptyList: return "AnswerEmptyList";
        case OnFailure::TextAsMessage: return "TextAsMessage";
    }
    return "?";
}

// --- Arguments

std::string Args::text(std::string_view key) const { return maybe_text(key).value_or(std::string()); }

std::optional<std::string> Args::maybe_text(std::string_view key) const {
    const auto* v = api::value_field(*o_, key);
    const auto* s = v ? v->as_string() : nullptr;
    return s ? std::optional<std::string>(*s) : std::nullopt;
}

std::optional<bool> Args::flag(std::string_view key) const {
    const auto* v = api::value_field(*o_, key);
    const bool* b = v ? v->as_bool() : nullptr;
    return b ? std::optional<bool>(*b) : std::nullopt;
}

std::optional<double> Args::number(std::string_view key) const {
    const auto* v = api::value_field(*o_, key);
    if (!v) return std::nullopt;
    if (const auto* i = v->as_int64()) return static_cast<double>(*i);
    if (const auto* d = v->as_float64()) return *d;
    return std::nullopt;
}

std::optional<double> Args::number_or_text(std::string_view key) const {
    if (auto n = number(key)) return n;
    const auto* v = api::value_field(*o_, key);
    const auto* s = v ? v->as_string() : nullptr;
    return s ? api::parse_float(*s) : std::nullopt;
}

std::vector<std::string> Args::texts(std::string_view key) const { return api::value_text_list(*o_, key); }

const api::BackendArray* Args::array(std::string_view key) const {
    const auto* v = api::value_field(*o_, key);
    return v ? v->as_array() : nullptr;
}

std::string Args::segment(std::string_view key) const { return client::path_segment(text(key)); }

// --- Failures

namespace {

bool refused(const RestFailure& f) { return f.status >= 400 && f.status <= 499; }

Failure passed(RestFailure f) { return client::failure_of(std::move(f)); }

//! A 4xx refusal becomes the server's message for the user; anything else stays an error.
Outcome cleaned(RestFailure f) {
    if (!refused(f)) return std::unexpected(passed(std::move(f)));
    auto trimmed = text::trim(f.message);
    // A proxy's error page is no message for the user.
    if (convex_parse::is_markup(trimmed)) trimmed = convex_parse::unreadable_reply;
    Outcome out;  // filled in place (g++ 12 rule 3, docs/toolchain.md)
    *out = BackendReply::error_message(trimmed.empty() ? "Request failed" : std::string(trimmed));
    out->refused_status = f.status;
    return out;
}

}  // namespace

std::optional<Outcome> settle(OnFailure mapping, RestFailure f) {
    switch (mapping) {
        case OnFailure::Cleaned: return cleaned(std::move(f));
        case OnFailure::NoRequest:
        case OnFailure::Passed: return std::unexpected(passed(std::move(f)));
        case OnFailure::NotFoundNull:
            if (f.status == 404) return ok();
            return cleaned(std::move(f));
        case OnFailure::NotFoundNullPassed:
            if (f.status == 404) return ok();
            return std::unexpected(passed(std::move(f)));
        case OnFailure::ConflictGoesOn:
            if (f.status == 409) return std::nullopt;
            return cleaned(std::move(f));
        case OnFailure::NotFoundTriesNext:
            if (f.status == 404) return std::nullopt;
            return cleaned(std::move(f));
        case OnFailure::Absorbed: return std::nullopt;
        case OnFailure::AnswerNull: return ok();
        case OnFailure::AnswerEmptyList: return ok(api::BackendArray{});
        case OnFailure::TextAsMessage: return message(std::move(f.text));
    }
    return std::unexpected(passed(std::move(f)));
}

std::optional<Outcome> Call::settle(RestFailure failure, Role role) const {
    return dispatch::settle(role == Role::Main ? row_->main : row_->lookup, std::move(failure));
}

Outcome Call::fail(RestFailure failure, Role role) const {
    Failure passed_on = client::failure_of(failure);
    auto settled = settle(std::move(failure), role);
    return settled ? std::move(*settled) : Outcome(std::unexpected(std::move(passed_on)));
}

Outcome ok(BackendValue v) {
    Outcome out{std::in_place};
    out->value = std::move(v);
    return out;
}

Outcome message(std::string text) { return BackendReply::error_message(std::move(text)); }

runtime::Task<Outcome> request_for(Call& c, Method method, std::string path, std::optional<api::RestValue> body,
                                   BackendValue answer) {
    auto reply = co_await c.send(method, std::move(path), std::move(body));
    if (!reply) co_return c.fail(std::move(reply.error()));
    co_return ok(std::move(answer));
}

// --- The table

const Row* find_row(std::span<const Row> rows, std::string_view module, std::string_view function) {
    const auto row =
        std::ranges::find_if(rows, [&](const Row& r) { return r.module == module && r.function == function; });
    return row == rows.end() ? nullptr : &*row;
}

Outcome unknown_function(std::string_view module, std::string_view function) {
    std::string text = "unmapped path " + std::string(module) + ":" + std::string(function);
    return std::unexpected(Failure{Failure::Kind::Local, std::move(text)});
}

runtime::Task<Outcome> run(std::span<const Row> rows, client::ApiHandle client, std::string module,
                           std::string function, api::BackendObject args, std::span<const NotServed> not_served) {
    const Row* row = find_row(rows, module, function);
    if (!row) {
        const auto served = std::ranges::find(not_served, std::string_view(module), &NotServed::module);
        if (served != not_served.end()) co_return message(std::string(served->message));
        co_return unknown_function(module, function);
    }
    const Args given(args);
    for (std::string_view key : row->requires_.texts) {
        if (key.empty() || !given.text(key).empty()) continue;
        std::string text(row->requires_.message);
        if (row->requires_.as_error_text) co_return std::unexpected(Failure{Failure::Kind::Local, std::move(text)});
        co_return message(std::move(text));
    }
    Call call(*row, std::move(client), std::move(args));
    auto outcome = co_await row->handler(call);
    co_return outcome;
}

}  // namespace quorvane::dispatch
