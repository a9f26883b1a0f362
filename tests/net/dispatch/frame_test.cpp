// The dispatch frame: its argument readers, how each failure mapping settles a failed request,
// and how a call finds its row and checks its arguments.
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/dispatch/frame.hpp"

namespace quorvane::testing {
namespace {

using api::BackendArray;
using api::BackendObject;
using api::BackendReply;
using api::BackendValue;
using dispatch::OnFailure;

TEST(DispatchArgs, EachReaderTakesItsKindsOnly) {
    const BackendObject args{{"a", "x"},        {"e", ""},     {"n", std::int64_t{5}},
                             {"f", 2.5},        {"t", "7.5"},  {"b", true},
                             {"z", nullptr},    {"id", ".."},  {"l", BackendArray{"p", std::int64_t{1}, "q"}}};
    const dispatch::Args a(args);
    // maybe_text: Strings only, also the empty one.
    EXPECT_EQ(a.maybe_text("a"), "x");
    EXPECT_EQ(a.maybe_text("e"), "");
    EXPECT_EQ(a.maybe_text("n"), std::nullopt);
    EXPECT_EQ(a.maybe_text("b"), std::nullopt);
    EXPECT_EQ(a.maybe_text("z"), std::nullopt);
    EXPECT_EQ(a.maybe_text("A"), std::nullopt);
    EXPECT_EQ(a.text("a"), "x");
    EXPECT_EQ(a.text("n"), "");
    EXPECT_EQ(a.flag("b"), true);
    EXPECT_EQ(a.flag("a"), std::nullopt);
    EXPECT_EQ(a.number("n"), 5.0);
    EXPECT_EQ(a.number("f"), 2.5);
    EXPECT_EQ(a.number("t"), std::nullopt);  // a numeric text is not a number here
    EXPECT_EQ(a.number_or_text("t"), 7.5);
    EXPECT_EQ(a.number_or_text("a"), std::nullopt);
    EXPECT_EQ(a.texts("l"), (std::vector<std::string>{"p", "q"}));
    EXPECT_TRUE(a.texts("a").empty());
    ASSERT_NE(a.array("l"), nullptr);
    EXPECT_EQ(a.array("a"), nullptr);
    EXPECT_EQ(a.segment("id"), "..");  // refused at the send
}

client::RestFailure rest_refusal(unsigned status, std::string message) {
    return {status, std::to_string(status) + ": " + message, message, client::refusal_kind(status)};
}

TEST(DispatchSettle, EveryMappingOnEveryKindOfFailure) {
    const client::Outcome null_value = BackendReply::ok(nullptr);
    const client::Outcome empty_list = BackendReply::ok(BackendArray{});
    auto message = [](std::string text) { return client::Outcome(BackendReply::error_message(std::move(text))); };
    const std::optional<client::Outcome> goes_on;
    const client::RestFailure transport{0, "request failed: refused", "", Kind::Network};
    const client::RestFailure broken{0, "bad json: syntax error", "", Kind::BadReply};

    struct Case {
        OnFailure mapping;
        client::RestFailure failure;
        std::optional<client::Outcome> settled;
    };
    const Case cases[] = {
        {OnFailure::Cleaned, rest_refusal(403, " no "), message("no")},
        {OnFailure::Cleaned, rest_refusal(400, " "), message("Request failed")},
        {OnFailure::Cleaned, rest_refusal(413, " <html><body>Too Large</body></html>"),
         message("The server sent a reply that could not be read")},
        {OnFailure::Cleaned, rest_refusal(500, "boom"), refused_with(500, "boom")},
        {OnFailure::Cleaned, transport, failed(Kind::Network, "request failed: refused")},
        {OnFailure::Cleaned, broken, failed(Kind::BadReply, "bad json: syntax error")},
        {OnFailure::Passed, rest_refusal(403, "no"), refused_with(403, "no")},
        {OnFailure::NoRequest, rest_refusal(403, "no"), refused_with(403, "no")},
        {OnFailure::NotFoundNull, rest_refusal(404, "gone"), null_value},
        {OnFailure::NotFoundNull, rest_refusal(409, "taken"), message("taken")},
        {OnFailure::NotFoundNull, transport, failed(Kind::Network, "request failed: refused")},
        {OnFailure::NotFoundNullPassed, rest_refusal(404, "gone"), null_value},
        {OnFailure::NotFoundNullPassed, rest_refusal(403, "no"), refused_with(403, "no")},
        {OnFailure::ConflictGoesOn, rest_refusal(409, "taken"), goes_on},
        {OnFailure::ConflictGoesOn, rest_refusal(404, "gone"), message("gone")},
        {OnFailure::ConflictGoesOn, rest_refusal(500, "boom"), refused_with(500, "boom")},
        {OnFailure::NotFoundTriesNext, rest_refusal(404, "gone"), goes_on},
        {OnFailure::NotFoundTriesNext, rest_refusal(409, "taken"), message("taken")},
        {OnFailure::NotFoundTriesNext, broken, failed(Kind::BadReply, "bad json: syntax error")},
        {OnFailure::Absorbed, rest_refusal(500, "boom"), goes_on},
        {OnFailure::Absorbed, transport, goes_on},
        {OnFailure::AnswerNull, rest_refusal(403, "no"), null_value},
        {OnFailure::AnswerNull, transport, null_value},
        {OnFailure::AnswerEmptyList, rest_refusal(500, "boom"), empty_list},
        {OnFailure::AnswerEmptyList, broken, empty_list},
        {OnFailure::TextAsMessage, rest_refusal(404, "gone"), message("404: gone")},
        {OnFailure::TextAsMessage, transport, message("request failed: refused")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatch::settle(c.mapping, c.failure), c.settled)
            << dispatch::name_of(c.mapping) << " " << c.failure.text;
}

runtime::Task<client::Outcome> answer_args(dispatch::Call& c) {
    co_return dispatch::ok(BackendValue(c.args().text("a") + "/" + c.args().text("b")));
}

runtime::Task<client::Outcome> fail_both(dispatch::Call& c) {
    // The lookup's mapping lets the call go on; the main request's ends it.
    if (auto ended = c.settle(rest_refusal(500, "lookup"), dispatch::Role::Lookup)) co_return std::move(*ended);
    co_return c.fail(rest_refusal(403, "main"));
}

constexpr auto test_rows = std::to_array<dispatch::Row>({
    {"m", "plain", OnFailure::NoRequest, OnFailure::NoRequest, {}, &answer_args},
    {"m", "needs", OnFailure::NoRequest, OnFailure::NoRequest, {{"a", "b"}, "A and B required"}, &answer_args},
    {"m", "strict", OnFailure::NoRequest, OnFailure::NoRequest, {{"a"}, "m:strict missing a", true}, &answer_args},
    {"m", "both", OnFailure::Cleaned, OnFailure::Absorbed, {}, &fail_both},
});
static_assert(dispatch::well_formed(test_rows));

constexpr auto twice = std::to_array<dispatch::Row>({
    {"m", "f", OnFailure::NoRequest, OnFailure::NoRequest, {}, &answer_args},
    {"m", "f", OnFailure::Passed, OnFailure::NoRequest, {}, &answer_args},
});
static_assert(!dispatch::well_formed(twice));
constexpr auto no_handler = std::to_array<dispatch::Row>({{"m", "f", OnFailure::Passed}});
static_assert(!dispatch::well_formed(no_handler));

class DispatchRun : public BackendHarness {
protected:
    client::Outcome call(std::string module, std::string function, BackendObject args = {}) {
        const std::array<dispatch::NotServed, 1> not_served{{{"served", "Not here yet"}}};
        return run(dispatch::run(test_rows, api, std::move(module), std::move(function), std::move(args), not_served));
    }
};

TEST_F(DispatchRun, FindsTheRowAndChecksItsArguments) {
    EXPECT_EQ(call("m", "plain", {{"a", "x"}}), BackendReply::ok("x/"));
    EXPECT_EQ(call("m", "needs", {{"a", "x"}, {"b", "y"}}), BackendReply::ok("x/y"));
    EXPECT_EQ(call("m", "needs", {{"a", "x"}}), BackendReply::error_message("A and B required"));
    EXPECT_EQ(call("m", "needs", {{"a", "x"}, {"b", ""}}), BackendReply::error_message("A and B required"));
    EXPECT_EQ(call("m", "needs", {{"a", std::int64_t{1}}, {"b", "y"}}), BackendReply::error_message("A and B required"));
    EXPECT_EQ(call("m", "strict"), failed(Kind::Local, "m:strict missing a"));
    EXPECT_EQ(call("m", "both"), BackendReply::error_message("main"));
    EXPECT_EQ(call("m", "Plain"), failed(Kind::Local, "unmapped path m:Plain"));
    EXPECT_EQ(call("served", "x"), BackendReply::error_message("Not here yet"));
    EXPECT_EQ(call("other", "plain"), failed(Kind::Local, "unmapped path other:plain"));
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(DispatchRun, TheClockIsTheClientsAndShipsAsTheSystemClock) {
    const dispatch::Row& row = test_rows[0];
    dispatch::Call c(row, api, {});
    const auto before = client::system_now_ms();
    const auto now = c.now_ms();
    EXPECT_GE(now, before);
    EXPECT_LE(now, client::system_now_ms());
    api->clock = +[]() -> std::int64_t { return 42; };
    EXPECT_EQ(c.now_ms(), 42);
}

}  // namespace
}  // namespace quorvane::testing
