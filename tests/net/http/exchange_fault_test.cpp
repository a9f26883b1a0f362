// Failure injection in the way Beast tests its own streams: the request runs over a test stream
// that fails its n-th read or write, for every n until the request succeeds. Each failure must
// end the request, at the stage where it happened, with the transport failure text; none hangs.
#include "net/http/exchange.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/beast/_experimental/test/fail_count.hpp>
#include <boost/beast/_experimental/test/stream.hpp>
#include <gtest/gtest.h>

#include "runtime/run_until.hpp"

namespace quorvane::testing {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using client::HttpFailure;

struct Outcome {
    bool finished = false;
    client::Attempt attempt;
    std::string received;  // what reached the server
};

// One POST with a body, answered by a long reply; small reads and writes make every step of the
// exchange take several stream operations, each a place to fail.
Outcome exchange_failing_at(std::size_t n) {
    asio::io_context io;
    beast::test::fail_count fail(n);
    beast::test::stream ours(io, fail);
    beast::test::stream server(io);
    ours.connect(server);
    ours.read_size(512);
    ours.write_size(64);
    const std::string reply_body(5000, 'r');
    ours.append("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + reply_body);

    http::request<http::empty_body> head{http::verb::post, "/thing", 11};
    head.set(http::field::host, "example.org");
    const std::string body(300, 'b');
    head.content_length(body.size());
    const std::vector<asio::const_buffer> buffers{asio::buffer(body)};
    beast::flat_buffer buffer;

    Outcome run;
    asio::co_spawn(io, client::exchange(ours, buffer, head, buffers, 1 << 20),
                   [&](std::exception_ptr e, client::Attempt a) {
                       EXPECT_FALSE(e);
                       run.attempt = std::move(a);
                       run.finished = true;
                   });
    run_until(io, [&] { return run.finished; }, std::chrono::seconds(10));
    run.received = server.str();
    return run;
}

TEST(ExchangeFaults, AFailureAtEveryStepEndsTheRequestAtItsStage) {
    std::size_t sends = 0, reads = 0;
    for (std::size_t n = 0; n < 1000; ++n) {
        const Outcome run = exchange_failing_at(n);
        ASSERT_TRUE(run.finished) << "hung with a failure at step " << n;
        if (run.attempt.result) {
            EXPECT_EQ(run.attempt.result->status, 200u);
            EXPECT_EQ(run.attempt.result->body, std::string(5000, 'r'));
            EXPECT_TRUE(run.received.starts_with("POST /thing HTTP/1.1\r\n")) << run.received;
            EXPECT_TRUE(run.received.ends_with("\r\n\r\n" + std::string(300, 'b')));
            break;
        }
        const HttpFailure& f = run.attempt.result.error();
        EXPECT_EQ(f.description, client::transport_failure(client::Step::Exchange, beast::test::error::test_failure));
        EXPECT_TRUE(f.description.starts_with("connection lost: ")) << f.description;
        // The stages come in order: every send failure before the first read failure.
        if (f.stage == HttpFailure::Stage::Send) {
            EXPECT_EQ(reads, 0u) << "a send failure after a read failure, at step " << n;
            ++sends;
        } else {
            ++reads;
        }
        // Said to have sent nothing exactly when nothing reached the server: only then may any
        // request be sent again.
        EXPECT_EQ(run.attempt.nothing_sent, run.received.empty()) << n;
        EXPECT_FALSE(run.attempt.reusable);
    }
    // Several writes of the head and body and several reads of the head, then the body's reads.
    EXPECT_GT(sends, 5u);
    EXPECT_GT(reads, 5u);
}

}  // namespace
}  // namespace quorvane::testing
