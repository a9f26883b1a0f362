#pragma once
// One request and its reply on an open connection, apart from the connection pool, so that the
// tests can run it over a stream that fails at a chosen step.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/buffer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "net/http/connect.hpp"
#include "net/http/http_client.hpp"

namespace quorvane::client {

struct Attempt {
    HttpResult result;
    bool stale = false;         // may be a connection the server had closed: no reply byte came
    bool nothing_sent = false;  // not one byte of the request left, so the server never saw it
    bool reusable = false;      // the connection may serve another request
};

//! The longest declared body whose room is taken at once when a filter keeps it. A filter keeps
//! less than came only where a text runs past what it keeps of one, so a large server's detail
//! (some 120 bytes a member) is kept whole and fits; the reply of a name of megabytes, which is
//! kept to a sliver, does not have its length reserved.
inline constexpr std::size_t filtered_body_room = std::size_t{8} << 20;

//! A reply's body as a text, kept whole as it came or through the request's filter piece by
//! piece as it comes, so that a filter sees each piece before anything is held whole.
struct KeptBody {
    struct value_type {
        std::string text;
        const BodyFilter* filter = nullptr;
    };

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}
        reader(const reader&) = delete;
        reader& operator=(const reader&) = delete;

        void init(const boost::optional<std::uint64_t>& length, boost::system::error_code& ec) {
            ec = {};
            // Room for the declared body at once: a text of megabytes grown step by step is copied
            // again at every step, and each new block's pages are faulted in afresh.
            const std::size_t most = body_.filter == nullptr ? body_.text.max_size() : filtered_body_room;
            if (length && *length <= most) body_.text.reserve(static_cast<std::size_t>(*length));
        }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::system::error_code& ec) {
            ec = {};
            std::size_t taken = 0;
            for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
                 ++it) {
                const boost::asio::const_buffer piece = *it;
                const std::string_view bytes(static_cast<const char*>(piece.data()), piece.size());
                if (body_.filter != nullptr) {
                    (*body_.filter)(bytes, body_.text);
                } else {
                    body_.text.append(bytes);
                }
                taken += bytes.size();
            }
            return taken;
        }

        void finish(boost::system::error_code& ec) { ec = {}; }

    private:
        value_type& body_;
    };
};

//! The room a reply's body is read into, a read at most: a large body takes few reads, and a
//! connection keeps this much for its next reply.
inline constexpr std::size_t body_read_room = std::size_t{64} << 10;

// Methods whose repetition leaves the server as one request would; only these may be sent again
// after the server may have seen them.
inline bool repeatable(boost::beast::http::verb method) {
    using boost::beast::http::verb;
    return method == verb::get || method == verb::head || method == verb::put || method == verb::delete_;
}

//! Writes the request and reads its whole reply on `s`, over any stream (a TCP or TLS one in
//! use, a test stream that fails on demand in the tests). The caller bounds its time. A `filter`
//! (kept alive by the caller) decides what of the reply's body is kept.
template <class Stream>
runtime::Task<Attempt> exchange(Stream& s, boost::beast::flat_buffer& buffer,
                                boost::beast::http::request<boost::beast::http::empty_body>& head,
                                const std::vector<boost::asio::const_buffer>& body, std::size_t body_limit,
                                const BodyFilter* filter = nullptr) {
    namespace asio = boost::asio;
    namespace beast = boost::beast;
    namespace http = beast::http;
    constexpr auto as_result = asio::as_tuple(asio::use_awaitable);
    auto send_failure = [](const boost::system::error_code& ec, bool before_reply, bool nothing_sent = false) {
        // A timeout means a slow server and an abort the caller giving up: neither is staleness.
        const bool stale = before_reply && ec != beast::error::timeout && ec != asio::error::operation_aborted;
        return Attempt{std::unexpected(HttpFailure{HttpFailure::Stage::Send, transport_failure(Step::Exchange, ec)}),
                       stale, nothing_sent, false};
    };

    // The head goes out one write at a time, counting what left: a failed composed write does
    // not tell how much of it was written before the failure.
    http::request_serializer<http::empty_body> serializer(head);
    serializer.split(true);
    std::size_t written = 0;
    while (!serializer.is_header_done()) {
        auto [ec, n] = co_await http::async_write_some(s, serializer, as_result);
        written += n;
        if (ec) co_return send_failure(ec, true, written == 0);
    }
    if (!body.empty()) {
        if (auto [ec, n] = co_await asio::async_write(s, body, as_result); ec) co_return send_failure(ec, true);
    }

    // A body over the limit is the server's answer, not a lost connection: it is told apart, with
    // the length the head declared when the head gave it away. The limit is set only once the
    // head is read, so the declared length can be read before the body is refused.
    http::response_parser<KeptBody> parser;
    parser.get().body().filter = filter != nullptr && *filter ? filter : nullptr;
    parser.body_limit(boost::none);
    auto over_limit = [&parser](const std::string& description, std::optional<std::uint64_t> declared) {
        HttpFailure failure{HttpFailure::Stage::Read, description, true, declared, parser.get().result_int()};
        return Attempt{std::unexpected(std::move(failure)), false, false, false};
    };
    if (auto [ec, n] = co_await http::async_read_header(s, buffer, parser, as_result); ec) {
        Attempt lost = send_failure(ec, !parser.got_some() && buffer.size() == 0);
        lost.result.error().request_written = true;
        co_return lost;
    }
    if (const auto declared = parser.content_length(); !parser.is_done() && declared && *declared > body_limit)
        co_return over_limit(transport_failure(Step::Exchange, http::error::body_limit), *declared);
    parser.body_limit(body_limit);
    // Beast reads no more at a time than the buffer has room for, at least 512 bytes; the buffer
    // is emptied after every read, so without room a body of megabytes came 512 bytes a read.
    buffer.reserve(body_read_room);
    if (auto [ec, n] = co_await http::async_read(s, buffer, parser, as_result); ec) {
        if (ec == http::error::body_limit) co_return over_limit(transport_failure(Step::Exchange, ec), std::nullopt);
        co_return Attempt{std::unexpected(HttpFailure{HttpFailure::Stage::Read, transport_failure(Step::Exchange, ec)}),
                          false, false, false};
    }

    auto reply = parser.release();
    const bool reusable = reply.keep_alive() && !reply.need_eof();
    co_return Attempt{HttpResponse{reply.result_int(), std::move(reply.body().text)}, false, false, reusable};
}

}  // namespace quorvane::client
