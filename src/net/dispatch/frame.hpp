#pragma once
// The dispatch frame. A dispatcher is a constexpr table of rows; the frame finds the row, checks
// the required arguments, runs the handler and settles each failed request by the row's mapping
// for that request's role. Handlers only build requests and read replies.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/client/client.hpp"
#include "records/value/json_readers.hpp"

namespace quorvane::dispatch {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using api::RestValue;
using client::Failure;
using client::Method;
using client::Outcome;
using client::RestFailure;
using runtime::Task;

//! How a failed request ends the call; one list for every table.
enum class OnFailure : std::uint8_t {
    NoRequest,           // this role sends nothing
    Cleaned,             // a 4xx refusal: ErrorMessage with the server's message; else the error text
    Passed,              // the error text unchanged
    NotFoundNull,        // a 404 refusal: Null; else as Cleaned
    NotFoundNullPassed,  // a 404 refusal: Null; else as Passed
    ConflictGoesOn,      // a 409 refusal: the handler goes on; else as Cleaned
    NotFoundTriesNext,   // a 404 refusal: the handler goes on (its next path); else as Cleaned
    Absorbed,            // dropped; the handler goes on
    AnswerNull,          // the call answers Null
    AnswerEmptyList,     // the call answers an empty Array (a poll that never fails)
    TextAsMessage,       // an ErrorMessage of the error text
};

//! The mapping's name, for test output.
std::string_view name_of(OnFailure mapping);

//! One-letter names of the mappings most rows use, for writing tables.
namespace letters {
inline constexpr OnFailure C = OnFailure::Cleaned;
inline constexpr OnFailure P = OnFailure::Passed;
inline constexpr OnFailure A = OnFailure::Absorbed;
inline constexpr OnFailure X = OnFailure::NoRequest;
}  // namespace letters

//! Which request failed. Main: the one the function is named for. Lookup: a read on the way
//! (server detail, the user's servers, the own user, a listing) or a best-effort follow-up
//! (presence look-ups).
enum class Role : std::uint8_t { Main, Lookup };

//! Text arguments that must be non-empty before anything is sent.
struct Requires {
    std::array<std::string_view, 2> texts{};
    std::string_view message{};  // the answer when one is missing or empty
    bool as_error_text = false;  // answer `message` as an error text, not as an ErrorMessage
};

class Call;
using Handler = runtime::Task<Outcome> (*)(Call&);

struct Row {
    std::string_view module;
    std::string_view function;
    OnFailure main = OnFailure::NoRequest;
    OnFailure lookup = OnFailure::NoRequest;
    Requires requires_{};
    Handler handler = nullptr;
};

//! The answer for a function of a served module that its dispatcher does not serve.
struct NotServed {
    std::string_view module;
    std::string_view message;
};

//! The argument readers, named by their rule; each call site states its default
//! (`c.args().flag("accept").value_or(false)`).
class Args {
public:
    explicit Args(const api::BackendObject& o) : o_(&o) {}
    //! A String's text; "" for a missing key or another kind.
    std::string text(std::string_view key) const;
    //! A String's text (also ""); none for a missing key or another kind.
    std::optional<std::string> maybe_text(std::string_view key) const;
    //! A Boolean's value; none otherwise.
    std::optional<bool> flag(std::string_view key) const;
    //! An Int64 (converted) or a Float64; none otherwise (a numeric text is not read).
    std::optional<double> number(std::string_view key) const;
    //! As number, and also a String that parses as a decimal number.
    std::optional<double> number_or_text(std::string_view key) const;
    //! The String items of an Array, in order; empty for anything else.
    std::vector<std::string> texts(std::string_view key) const;
    //! The Array; none for anything else.
    const api::BackendArray* array(std::string_view key) const;
    //! text(key) made one safe path segment.
    std::string segment(std::string_view key) const;
    const api::BackendObject& object() const { return *o_; }

private:
    const api::BackendObject* o_;
};

//! One call as its handler sees it; lives in run()'s frame until the handler ends.
class Call {
public:
    Call(const Row& row, client::ApiHandle client, api::BackendObject args)
        : row_(&row), client_(std::move(client)), args_(std::move(args)) {}

    Args args() const { return Args(args_); }
    const client::ApiHandle& client() const { return client_; }
    const std::string& base_url() const { return client_->base_url; }
    //! The client's wall clock in milliseconds since the Unix epoch; tests set it.
    std::int64_t now_ms() const { return client::now_ms(*client_); }
    const Row& row() const { return *row_; }

    runtime::Task<std::expected<api::RestValue, RestFailure>> send(Method method, std::string path,
                                                                   std::optional<api::RestValue> body = {},
                                                                   client::Sign sign = client::Sign::WithSession) const {
        return client::send_rest(client_, method, std::move(path), std::move(body), sign);
    }

    //! The outcome a failed request of `role` ends the call with (the error text where the
    //! mapping would let the handler go on).
    Outcome fail(RestFailure failure, Role role = Role::Main) const;
    //! None when the row's mapping for `role` lets the handler go on.
    std::optional<Outcome> settle(RestFailure failure, Role role = Role::Main) const;

private:
    const Row* row_;
    client::ApiHandle client_;
    api::BackendObject args_;
};

//! The settling of one mapping; none when the handler goes on.
std::optional<Outcome> settle(OnFailure mapping, RestFailure failure);

//! A value answer, filled in place (g++ 12 rule 3, docs/toolchain.md).
Outcome ok(api::BackendValue v = {});
//! An ErrorMessage answer: a text for the user.
Outcome message(std::string text);

namespace detail {
inline void add_members(api::RestValue&) {}
template <class V, class... Rest>
void add_members(api::RestValue& body, const char* key, V&& value, Rest&&... rest) {
    body[key] = std::forward<V>(value);
    add_members(body, std::forward<Rest>(rest)...);
}
}  // namespace detail

//! A JSON object from key, value, key, value...; usable inside a co_await expression, where a
//! braced JSON list is not (g++ 12 rule 2, docs/toolchain.md).
template <class... Members>
api::RestValue json_body(Members&&... members) {
    auto body = api::RestValue::object();
    detail::add_members(body, std::forward<Members>(members)...);
    return body;
}

//! One request; success answers `answer` (Null by default), failure ends by the Main mapping.
runtime::Task<Outcome> request_for(Call& c, Method method, std::string path,
                                   std::optional<api::RestValue> body = {}, api::BackendValue answer = {});

//! No two rows share module and function, and every row has a handler.
constexpr bool well_formed(std::span<const Row> rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].handler == nullptr) return false;
        for (std::size_t j = i + 1; j < rows.size(); ++j)
            if (rows[i].module == rows[j].module && rows[i].function == rows[j].function) return false;
    }
    return true;
}

//! The row of `module:function`, or none.
const Row* find_row(std::span<const Row> rows, std::string_view module, std::string_view function);

//! The outcome for a function no dispatcher serves: "unmapped path module:function".
Outcome unknown_function(std::string_view module, std::string_view function);

//! Finds the row, checks its required arguments, runs its handler. A function the table lacks
//! answers the module's `not_served` message when one is given, else unknown_function.
runtime::Task<Outcome> run(std::span<const Row> rows, client::ApiHandle client, std::string module,
                           std::string function, api::BackendObject args, std::span<const NotServed> not_served = {});

}  // namespace quorvane::dispatch
