// A reply's body through the request's filter: what the filter keeps is the body, whatever the
// reply's framing, and the body limit still counts every byte that came.
#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "net/http/exchange.hpp"
#include "records/value/json_text_cut.hpp"
#include "runtime/run_until.hpp"

namespace quorvane::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

client::Attempt exchange_with(const std::string& reply, std::size_t body_limit, const client::BodyFilter* filter,
                              std::size_t read_size = 3) {
    asio::io_context io;
    beast::test::stream ours(io);
    beast::test::stream server(io);
    ours.connect(server);
    ours.read_size(read_size);  // by default the body comes in many small pieces
    ours.append(reply);
    server.close();  // what is not there by then never comes
    http::request<http::empty_body> head{http::verb::get, "/friends", 11};
    head.set(http::field::host, "example.org");
    beast::flat_buffer buffer;
    const std::vector<asio::const_buffer> no_body;
    std::optional<client::Attempt> done;
    asio::co_spawn(io, client::exchange(ours, buffer, head, no_body, body_limit, filter),
                   [&](std::exception_ptr e, client::Attempt a) {
                       EXPECT_FALSE(e);
                       done = std::move(a);
                   });
    run_until(io, [&] { return done.has_value(); }, std::chrono::seconds(10));
    EXPECT_TRUE(done.has_value());
    return done ? std::move(*done) : client::Attempt{};
}

TEST(BodyFilter, KeepsWhatTheFilterKeepsAndCountsWhatCame) {
    const std::string sized = "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\n[\"abcdefgh\"]";
    const std::string chunked =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n[\"abc\r\n6\r\ndefgh\"\r\n1\r\n]\r\n0\r\n\r\n";
    struct Case {
        const char* name;
        const std::string& reply;
        bool filtered;
        std::size_t body_limit;
        std::optional<std::string> body;  // none: refused for its length
        std::optional<std::uint64_t> declared{};
    } cases[] = {
        {"sized, whole", sized, false, 100, "[\"abcdefgh\"]"},
        {"sized, filtered", sized, true, 100, "[\"abcd\"]"},
        {"chunked, whole", chunked, false, 100, "[\"abcdefgh\"]"},
        {"chunked, filtered", chunked, true, 100, "[\"abcd\"]"},
        {"sized over the limit, filtered", sized, true, 10, std::nullopt, 12},
        {"chunked over the limit, filtered", chunked, true, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        const client::BodyFilter filter = [cut = api::JsonTextCut(4)](std::string_view piece, std::string& kept) mutable {
            cut.feed(piece, kept);
        };
        const auto got = exchange_with(c.reply, c.body_limit, c.filtered ? &filter : nullptr);
        if (c.body) {
            ASSERT_TRUE(got.result) << c.name << ": " << got.result.error().description;
            EXPECT_EQ(got.result->body, *c.body) << c.name;
        } else {
            ASSERT_FALSE(got.result) << c.name;
            EXPECT_TRUE(got.result.error().over_limit) << c.name;
            EXPECT_EQ(got.result.error().declared_length, c.declared) << c.name;
        }
    }
}

// A body of megabytes comes in reads as large as the stream gives, not 512 bytes a read (which
// made 4,600 reads of a large server's detail): the filter sees it in few pieces.
TEST(BodyFilter, ALongBodyComesInFewPieces) {
    const std::string body = "[\"" + std::string(2'000'000, 'm') + "\"]";
    std::vector<std::string> replies;
    replies.push_back("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    std::ostringstream chunked;
    chunked << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" << std::hex << body.size() << "\r\n" << body
            << "\r\n0\r\n\r\n";
    replies.push_back(chunked.str());
    for (const auto& reply : replies) {
        std::size_t pieces = 0;
        const client::BodyFilter filter = [&pieces](std::string_view piece, std::string& kept) {
            ++pieces;
            kept.append(piece);
        };
        const auto got = exchange_with(reply, 4'000'000, &filter, std::numeric_limits<std::size_t>::max());
        ASSERT_TRUE(got.result) << got.result.error().description;
        EXPECT_EQ(got.result->body, body);
        EXPECT_LE(pieces, body.size() / client::body_read_room + 2) << reply.substr(0, 40);
    }
}

// A filtered body whose length the head declares takes its room once, not step by step as it
// grows; one declared longer than a filtered body's room, which the filter may keep a sliver of,
// never has its declared length reserved.
TEST(BodyFilter, AFilteredBodyTakesTheRoomItsHeadDeclares) {
    const client::BodyFilter cut = [c = api::JsonTextCut()](std::string_view piece, std::string& kept) mutable {
        c.feed(piece, kept);
    };
    const auto sized = [](const std::string& body) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    const std::string detail = "[" + std::string(2'000'000, '1') + "]";
    const auto whole = exchange_with(sized(detail), 64'000'000, &cut, std::numeric_limits<std::size_t>::max());
    ASSERT_TRUE(whole.result) << whole.result.error().description;
    EXPECT_EQ(whole.result->body, detail);
    EXPECT_EQ(whole.result->body.capacity(), detail.size());

    const std::string name = "[\"" + std::string(client::filtered_body_room, 'n') + "\"]";
    const auto cut_name = exchange_with(sized(name), 64'000'000, &cut, std::numeric_limits<std::size_t>::max());
    ASSERT_TRUE(cut_name.result) << cut_name.result.error().description;
    EXPECT_EQ(cut_name.result->body, "[\"" + std::string(api::reply_string_limit, 'n') + "\"]");
    EXPECT_LT(cut_name.result->body.capacity(), 4 * api::reply_string_limit);
}

}  // namespace
}  // namespace quorvane::testing
