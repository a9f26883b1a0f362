// The REST request helper over real HTTP: reply forms, the four failure texts, the bearer
// header, the JSON body and percent-encoded paths and queries.
#include <boost/asio/ip/tcp.hpp>
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/json_text_cut.hpp"
#include "records/value/rest_json.hpp"
#include "util/shell_text.hpp"

namespace quorvane::testing {
namespace {

using client::Method;
using fixtures::Reply;
using api::RestValue;

// One row of the table tests below. `expected` holds either the parsed value or the whole failure
// text, so a single comparison catches a wrong value, a wrong text, and a success where a failure
// was due.
struct ReplyCase {
    const char* name;
    Reply reply;
    std::expected<RestValue, std::string> expected;
};

// Adds nothing to the harness but the suite's name. `request` comes from there and reduces a
// failure to its text, so a test that needs the status or kind calls `client::send_rest` itself.
class SendRequest : public BackendHarness {};

// With a 2xx status a blank body reads as null and anything else must parse as JSON. With another
// status the message is the `error` member if that is a string, even an empty one, then the
// trimmed body text, and "request failed" only when there is no text. So `{"error":""}` with 403
// gives "403: ", while an empty 500 gives "500: request failed".
TEST_F(SendRequest, ReadsEveryReplyForm) {
    // The literal "\xFF" "b" is split because a hex escape takes every hex digit that follows, and
    // `b` is one. The long string is 10 characters over the limit and comes back at exactly the
    // limit, with its neighbour `id` untouched.
    const std::vector<ReplyCase> cases = {
        {"empty 204", Reply::text(204, ""), RestValue(nullptr)},
        {"blank 200", Reply::text(200, "  \r\n\n \t"), RestValue(nullptr)},
        {"null", Reply::text(200, "null"), RestValue(nullptr)},
        {"object", Reply::json({{"a", 1}}), RestValue{{"a", 1}}},
        {"json of any content type", Reply::text(200, "[1,\"x\"]", "text/html"), RestValue{1, "x"}},
        {"404 with error", Reply::json({{"error", "Nope"}}, 404), std::unexpected("404: Nope")},
        {"500 empty", Reply::text(500, ""), std::unexpected("500: request failed")},
        {"403 empty error", Reply::json({{"error", ""}}, 403), std::unexpected("403: ")},
        {"401 plain text", Reply::text(401, "Denied\n"), std::unexpected("401: Denied")},
        {"status without a reason phrase", Reply::text(599, "odd"), std::unexpected("599: odd")},
        {"error that is no string", Reply::json({{"error", 5}}, 400), std::unexpected("400: {\"error\":5}")},
        {"malformed UTF-8 made whole", Reply::text(200, "[\"a\xFF" "b\"]"), RestValue::array({"a\uFFFDb"})},
        {"a string over the limit cut as it came",
         Reply::json({{"name", std::string(api::reply_string_limit + 10, 'n')}, {"id", "u-1"}}),
         RestValue{{"name", std::string(api::reply_string_limit, 'n')}, {"id", "u-1"}}},
    };
    // Every pass gives the same path a new answer, so the rows rely on the latest one replacing
    // the one before. `EXPECT_EQ` lets the remaining rows run after a mismatch, and the row's name
    // tells which one failed.
    for (const auto& c : cases) {
        backend.answer("GET", "/thing", c.reply);
        EXPECT_EQ(request(Method::Get, "/thing"), c.expected) << c.name;
    }
}

TEST_F(SendRequest, BadJsonNamesTheFault) {
    backend.answer("GET", "/thing", Reply::text(200, "ok"));
    auto r = request(Method::Get, "/thing");
    // Reading `error()` of a result that holds a value is undefined, so the test has to stop here
    // if the request succeeded.
    ASSERT_FALSE(r);
    // Only the start is compared: the column and the words after it are the parser's own.
    EXPECT_TRUE(r.error().starts_with("bad json: parse error at line 1, column ")) << r.error();
}

// Nesting is bounded at the parse: 128 levels are read, one more is refused whole.
TEST_F(SendRequest, NestingBeyondTheLimitIsBadJson) {
    // nested(3) is "[[[]]]": the depth counts the innermost empty array too.
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // This is already one level deep, which is why the loop starts at 1. It wraps max_json_depth -
    // 1 times and ends at exactly the limit.
    RestValue deepest = RestValue::array();
    for (std::size_t i = 1; i < api::max_json_depth; ++i) deepest = RestValue::array({std::move(deepest)});
    // An object around 128 arrays makes 129 levels, so it is refused like the row one deeper. The
    // row of 100000 has to end in the same plain failure however deep the text goes. The inputs
    // follow `max_json_depth` but the texts spell out 128, so a new limit means new texts here.
    const std::vector<ReplyCase> cases = {
        {"at the limit", Reply::text(200, nested(api::max_json_depth)), deepest},
        {"one deeper", Reply::text(200, nested(api::max_json_depth + 1)),
         std::unexpected("bad json: nested deeper than 128 levels")},
        {"objects count too", Reply::text(200, "{\"a\":" + nested(api::max_json_depth) + "}"),
         std::unexpected("bad json: nested deeper than 128 levels")},
        {"far deeper", Reply::text(200, nested(100000)), std::unexpected("bad json: nested deeper than 128 levels")},
    };
    for (const auto& c : cases) {
        backend.answer("GET", "/thing", c.reply);
        EXPECT_EQ(request(Method::Get, "/thing"), c.expected) << c.name;
    }
}

// Numbers beyond the float range are a reader's failure like any other, and one beneath it is 0.
TEST_F(SendRequest, NumbersBeyondTheFloatRangeAreBadJson) {
    // A double ends near 1.8e308, so 1e400 and -1e309 both overflow, and the failure quotes just
    // the number, not the text around it. 1e-400 lies below the smallest double above zero, about
    // 4.9e-324, and is read as 0.0 without a failure.
    const std::vector<ReplyCase> cases = {
        {"huge", Reply::text(200, "1e400"), std::unexpected("bad json: number overflow parsing '1e400'")},
        {"huge negative", Reply::text(200, R"({"n":-1e309})"),
         std::unexpected("bad json: number overflow parsing '-1e309'")},
        {"tiny", Reply::text(200, "[1e-400]"), RestValue::array({0.0})},
    };
    for (const auto& c : cases) {
        backend.answer("GET", "/thing", c.reply);
        EXPECT_EQ(request(Method::Get, "/thing"), c.expected) << c.name;
    }
}

// The bytes EF BF BD are U+FFFD, the replacement character, in UTF-8. The stray FF sits inside a
// JSON string, so the replacement has to come before the parse for the string to be read at all.
TEST_F(SendRequest, MalformedUtf8IsReplacedBeforeParsing) {
    backend.answer("GET", "/thing", Reply::text(200, "\"a\xff\""));
    EXPECT_EQ(request(Method::Get, "/thing"), RestValue("a\xEF\xBF\xBD"));
    // C3 opens a two-byte sequence that the body ends without finishing. It becomes one
    // replacement character, here in a failure's text instead of a parsed value.
    backend.answer("GET", "/thing", Reply::text(400, "bad \xC3"));
    EXPECT_EQ(request(Method::Get, "/thing"), std::unexpected(std::string("400: bad \xEF\xBF\xBD")));
}

// A refusal carries its status and the server's own message beside the text.
TEST_F(SendRequest, ARefusalCarriesItsStatusAndMessage) {
    backend.answer("DELETE", "/thing", Reply::json({{"error", "Not yours"}}, 404));
    // Called directly because `request` would keep only the text of the failure.
    auto r = run(client::send_rest(api, Method::Delete, "/thing"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().status, 404u);
    EXPECT_EQ(r.error().message, "Not yours");
    // The text is the status, a colon and the message, so a caller that wants the server's words
    // alone takes `message` and need not cut the text apart.
    EXPECT_EQ(r.error().text, "404: Not yours");
    EXPECT_EQ(r.error().kind, client::Failure::Kind::Refused);
}

// The redirect is reported as a failure with its own status and body. A client that followed it
// would ask for /elsewhere and leave a second request in the log.
TEST_F(SendRequest, RedirectsAreNotFollowed) {
    Reply moved = Reply::text(302, "moved");
    moved.headers = {{"Location", "/elsewhere"}};
    backend.answer("GET", "/thing", moved);
    EXPECT_EQ(request(Method::Get, "/thing"), std::unexpected(std::string("302: moved")));
    ASSERT_EQ(backend.requests().size(), 1u);
}

// One client sends three times: signed out, signed in, signed out again. The header therefore has
// to follow the token at the time of each send. Nothing is scripted for this path, so the
// backend's 404 is the expected reply, and the log records such requests as well.
TEST_F(SendRequest, BearerHeaderOnlyWhileSignedIn) {
    EXPECT_TRUE(request(Method::Get, "/presence/nobody").error().starts_with("404: "));
    client::set_session_token(*api, "tok-1");
    (void)request(Method::Get, "/presence/nobody");
    client::set_session_token(*api, std::nullopt);
    (void)request(Method::Get, "/presence/nobody");

    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].header("authorization"), std::nullopt);
    EXPECT_EQ(log[1].header("authorization"), "Bearer tok-1");
    EXPECT_EQ(log[2].header("authorization"), std::nullopt);
}

// Written out as it is, this token would end the Authorization line and start a header of its own.
// The request fails inside the client instead, with the text used when there is no reply, and the
// backend's log stays empty.
TEST_F(SendRequest, TokenWithLineBreakNeverReachesTheWire) {
    client::set_session_token(*api, "tok\r\nX-Evil: 1");
    auto r = request(Method::Get, "/thing");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("request failed: ")) << r.error();
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(SendRequest, SendsTheBodyAsCompactJson) {
    backend.answer("POST", "/things", Reply::json({{"id", "t1"}}));
    const RestValue body = {{"name", "caf\xC3\xA9"}, {"tags", {"a", "b"}}, {"n", 2}};
    EXPECT_EQ(request(Method::Post, "/things", body), (RestValue{{"id", "t1"}}));
    (void)request(Method::Get, "/things");

    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "POST");
    // The body on the wire is byte for byte what `dump()` gives, without added spaces or line
    // breaks.
    EXPECT_EQ(log[0].body, body.dump());
    EXPECT_EQ(log[0].header("content-type"), "application/json");
    // A request without a body sends no content type either. The GET's result is dropped above
    // because only its log entry matters.
    EXPECT_EQ(log[1].body, "");
    EXPECT_EQ(log[1].header("content-type"), std::nullopt);
}

TEST_F(SendRequest, EveryMethodReachesTheBackend) {
    const std::vector<std::pair<Method, std::string>> methods = {
        {Method::Get, "GET"}, {Method::Post, "POST"}, {Method::Put, "PUT"},
        {Method::Patch, "PATCH"}, {Method::Delete, "DELETE"}};
    // The backend answers each method with that method's name. Answers from earlier passes stay in
    // place, so a PUT sent as POST would get "POST" back and fail the comparison.
    for (const auto& [method, name] : methods) {
        backend.answer(name, "/m", Reply::json(name));
        EXPECT_EQ(request(method, "/m"), RestValue(name));
    }
}

TEST_F(SendRequest, PathSegmentsFromArgumentsAreEscaped) {
    // Letters, digits and `-`, `.`, `_`, `~` stay as they are, and other bytes become %XX one at a
    // time: the two bytes of é turn into %C3%A9. An escaped slash keeps "../admin" a single
    // segment.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"user_01HX-a.b~c", "user_01HX-a.b~c"},
        {"../admin", "..%2Fadmin"},
        {"x?y=1#z", "x%3Fy%3D1%23z"},
        {"a\r\nb c", "a%0D%0Ab%20c"},
        {"..a", "..a"},
        {"...", "..."},
        {"caf\xC3\xA9", "caf%C3%A9"},
    };
    backend.route("GET", "/echo/{}", [](const fixtures::Request& req, fixtures::BackendData&) {
        return Reply::json({{"id", req.params.at(0)}});
    });
    for (const auto& [id, segment] : cases) {
        // Emptied on each pass so that the count of one and the entry at index 0 belong to this id
        // alone.
        backend.clear_requests();
        EXPECT_EQ(client::path_segment(id), segment);
        auto r = request(Method::Get, "/echo/" + client::path_segment(id));
        ASSERT_TRUE(r) << id;
        ASSERT_EQ(backend.requests().size(), 1u);
        // `target` is the path as it was sent, before decoding, while the echoed `id` is what the
        // backend decoded from it. Together they show that the escaping is right and that it can
        // be undone.
        EXPECT_EQ(backend.requests()[0].target, "/echo/" + segment);
        // Dot segments decode to themselves; every other id arrives whole.
        if (id != "." && id != "..") {
            EXPECT_EQ((*r)["id"], id);
        }
    }
}

// An id of "." or ".." is a step in the path for some server however it is escaped ("%2E%2E"
// reads as ".." to URL readers of the WHATWG kind): such a path is refused before anything is
// sent. Three dots or more are no step and go as they are.
TEST_F(SendRequest, PathsWithADotSegmentAreNeverSent) {
    // The route would answer a single segment with 1, so "Invalid id" can only come from the
    // client.
    backend.route("GET", "/echo/{}", [](const fixtures::Request&, fixtures::BackendData&) { return Reply::json(1); });
    // The check has to see through either case of %2E, a mix of plain and escaped dots, and a
    // query or fragment after the segment.
    for (const char* path : {"/echo/..", "/echo/.", "/echo/../x", "/echo/%2E%2E", "/echo/%2e", "/echo/.%2E?x=1",
                             "/echo/..#f"}) {
        backend.clear_requests();
        EXPECT_EQ(request(Method::Get, path), std::unexpected(std::string("Invalid id"))) << path;
        EXPECT_TRUE(backend.requests().empty()) << path;
    }
    // Dots in a query are no segment, and "%2E1" decodes to ".1", so these all go out. "%2E%2E%2E"
    // is three dots, one more than a step has.
    for (const char* path : {"/echo/..a", "/echo/a.b", "/echo/x?next=..", "/echo/%2E1", "/echo/...", "/echo/....",
                             "/echo/%2E%2E%2E", "/echo/.%2e."}) {
        backend.clear_requests();
        EXPECT_TRUE(request(Method::Get, path)) << path;
        EXPECT_EQ(backend.requests().size(), 1u) << path;
    }
}

TEST_F(SendRequest, QueryValuesArriveWhole) {
    backend.route("GET", "/search", [](const fixtures::Request& req, fixtures::BackendData&) {
        // A missing `q` is echoed as an empty string, so it shows up as a failed comparison below.
        return Reply::json({{"q", req.query.count("q") ? req.query.at("q") : ""}});
    });
    // Each of these characters could be misread if left bare: `&` and `=` split parameters, `%`
    // starts an escape, and `+` is often read as a space.
    const std::string value = "a b&c=d/?%+\xC3\xA9";
    auto r = request(Method::Get, "/search?q=" + util::percent_encode(value));
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["q"], value);
    EXPECT_EQ(backend.requests().at(0).target, "/search?q=a%20b%26c%3Dd%2F%3F%25%2B%C3%A9");
}

TEST_F(SendRequest, PathThatIsNoUrlFailsBeforeSending) {
    // The helper does not escape a path for its caller. A bare space makes the URL invalid, and
    // that is found before anything is sent.
    auto r = request(Method::Get, "/with space");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("request failed: invalid URL")) << r.error();
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(SendRequest, ConnectionRefusedIsARequestFailure) {
    // A bound socket that does not listen refuses every connection.
    boost::asio::ip::tcp::acceptor closed(io);
    closed.open(boost::asio::ip::tcp::v4());
    // Port 0 lets the system pick a free port. Staying bound keeps it taken during the request, so
    // no other program can start listening there.
    closed.bind({boost::asio::ip::make_address("127.0.0.1"), 0});
    auto dead = make_client("http://127.0.0.1:" + std::to_string(closed.local_endpoint().port()));
    auto r = run(client::send_request(dead, Method::Get, "/x"));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("request failed: ")) << r.error();
}

TEST_F(SendRequest, BodyCutShortIsAReadFailure) {
    // The head of the reply does arrive, so this counts as a failed read and not as a failed
    // request. The two have different texts.
    backend.answer("GET", "/thing", Reply::with_mode(Reply::Mode::HeadThenClose));
    auto r = request(Method::Get, "/thing");
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("read failed: ")) << r.error();
}

TEST_F(SendRequest, BaseUrlKeepsNoTrailingSlash) {
    auto slashed = make_client(backend.base_url() + "///");
    // All three slashes go, not just the last. Were they kept, joining "/thing" would ask for
    // "////thing".
    EXPECT_EQ(slashed->base_url, backend.base_url());
    backend.answer("GET", "/thing", Reply::json(1));
    EXPECT_EQ(run(client::send_request(slashed, Method::Get, "/thing")), RestValue(1));
    EXPECT_EQ(backend.requests().at(0).target, "/thing");
}

}  // namespace
}  // namespace quorvane::testing
