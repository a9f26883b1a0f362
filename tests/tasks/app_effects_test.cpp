#include "tasks/app_effects.hpp"

#include "loopback_backend.hpp"
#include "runtime/runtime.hpp"

#include <gtest/gtest.h>

#include <boost/asio/use_future.hpp>

namespace q = quorvane;
namespace effects = quorvane::effects;
using q::fixtures::LoopbackBackend;
using q::fixtures::Reply;

namespace {

template <class T>
T run(q::runtime::Runtime& rt, q::runtime::Task<T> task) {
    return q::runtime::asio::co_spawn(rt.executor(), std::move(task), q::runtime::asio::use_future).get();
}

std::string text(const effects::Bytes& b) { return std::string(b.begin(), b.end()); }

struct Backend {
    LoopbackBackend backend;
    q::runtime::Runtime rt{2};
    q::client::ApiHandle client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());

    std::optional<std::string> header_of_last(std::string_view name) {
        const auto requests = backend.requests();
        return requests.empty() ? std::nullopt : requests.back().header(name);
    }
};

}  // namespace

TEST(FetchImage, StatusTextsTokenOnlyToTheBackendAndDecryption) {
    Backend b;
    b.backend.answer("GET", "/img/{}", Reply::text(200, "PNGDATA", "image/png"));
    b.backend.answer("GET", "/missing/{}", Reply::text(404, "no"));
    b.backend.answer("GET", "/odd/{}", Reply::text(555, "no"));
    const std::string base = b.backend.base_url();
    const std::string other_host = "http://localhost:" + std::to_string(b.backend.port());

    auto fetch = [&](std::string url, effects::Decrypt decrypt = {}) {
        return run(b.rt, effects::fetch_image({url, "tok", base, std::move(decrypt)}));
    };

    auto ok = fetch(base + "/img/a");
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(text(ok.data), "PNGDATA");
    EXPECT_EQ(ok.url, base + "/img/a");
    EXPECT_EQ(b.header_of_last("authorization"), "Bearer tok");

    fetch(other_host + "/img/a");
    EXPECT_EQ(b.header_of_last("authorization"), std::nullopt);

    auto missing = fetch(base + "/missing/a");
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(text(missing.data), "HTTP 404 Not Found for " + base + "/missing/a");
    EXPECT_EQ(text(fetch(base + "/odd/a").data), "HTTP 555 <unknown status code> for " + base + "/odd/a");

    auto undecryptable = fetch(base + "/img/a", [](const effects::Bytes&) { return std::optional<effects::Bytes>(); });
    EXPECT_TRUE(undecryptable.failed);
    EXPECT_EQ(text(undecryptable.data), "Failed to decrypt attachment");
    auto decrypted = fetch(base + "/img/a", [](const effects::Bytes& in) {
        return std::optional<effects::Bytes>(effects::Bytes(in.rbegin(), in.rend()));
    });
    EXPECT_EQ(text(decrypted.data), "ATADGNP");

    auto refused = fetch("http://127.0.0.1:1/img");
    EXPECT_TRUE(refused.failed);
    EXPECT_FALSE(refused.data.empty());
}

TEST(FetchImage, SameOriginComparesSchemeHostAndPort) {
    struct Case {
        const char* url;
        bool same;
    } cases[] = {
        {"https://api.example/files/a", true},     {"HTTPS://API.EXAMPLE:443/x", true},
        {"http://api.example/files/a", false},     {"https://api.example:8443/x", false},
        {"https://evil.example/files/a", false},   {"https://api.example.evil/x", false},
        {"not a url", false},
    };
    for (const auto& c : cases) EXPECT_EQ(effects::same_origin(c.url, "https://api.example"), c.same) << c.url;

    // An address-literal backend: a longer host that starts with its digits is another host.
    EXPECT_TRUE(effects::same_origin("http://127.0.0.1/files/a", "http://127.0.0.1"));
    EXPECT_FALSE(effects::same_origin("http://127.0.0.1.evil.example/a.png", "http://127.0.0.1"));
}

TEST(BackendEffects, CallTheirFunctionsAndReportAsTheirMessagesNeed) {
    Backend b;
    // Without a client there is no task at all.
    EXPECT_FALSE(effects::mark_read(nullptr, "tok", "c1"));
    EXPECT_FALSE(effects::set_typing(nullptr, "tok", "c1", true));

    b.backend.clear_requests();
    run(b.rt, std::move(*effects::mark_read(b.client, "tok", "c1")));
    run(b.rt, std::move(*effects::set_typing(b.client, "tok", "c1", true)));
    const auto requests = b.backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/conversations/c1/read");
    EXPECT_EQ(requests[1].target, "/conversations/c1/typing");

    // A refused typing call still ends normally: its message carries nothing.
    b.backend.answer("POST", "/conversations/{}/typing", Reply::text(500, "down"));
    run(b.rt, std::move(*effects::set_typing(b.client, "tok", "c1", false)));

    // The conversation store is answered locally: both switches on.
    const auto store = run(b.rt, effects::load_conversation_store(b.client, "tok", "c1"));
    EXPECT_TRUE(store.store);
    EXPECT_TRUE(store.conversation_allows_storage);

    // The invite's identifying text comes back unchanged, with the error when refused.
    b.backend.answer("POST", "/conversations/{}/peer-invites", Reply::text(500, "refused"));
    const auto [id, error] = run(b.rt, effects::publish_invite(b.client, "tok", "peer-7", "c1", "payload", 1.7e12));
    EXPECT_EQ(id, "peer-7");
    EXPECT_TRUE(error);
}
