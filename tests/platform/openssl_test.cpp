// OpenSSL opened at its first call through the table of its functions: a program that has made no
// call has not mapped it, the first crypto call opens it, and TLS works over it. Run beside
// stand-in libraries that are no OpenSSL (the "missing" runs), every call fails with the loader's
// reason and nothing crashes.
#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include "crypto/primitives.hpp"
#include "crypto/stores/identity_file.hpp"
#include "net/client/client.hpp"
#include "net/http/tls_context.hpp"
#include "platform/openssl_library.hpp"
#include "records/value/convex_parse.hpp"
#include "runtime/run_until.hpp"
#include "util/private_home.hpp"

namespace client = quorvane::client;
namespace crypto = quorvane::crypto;
namespace platform = quorvane::platform;

namespace {

bool mapped(const char* library) {
    void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// Read before main, so before any test has called anything.
const bool crypto_mapped_at_start = mapped("libcrypto.so.3");
const bool ssl_mapped_at_start = mapped("libssl.so.3");

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xF]);
    }
    return out;
}

}  // namespace

TEST(OpenSsl, NothingMapsItBeforeTheFirstCryptoCallWhichOpensIt) {
    EXPECT_FALSE(crypto_mapped_at_start);
    EXPECT_FALSE(ssl_mapped_at_start);
    // FIPS 180-2's first example.
    EXPECT_EQ(hex(crypto::sha256(crypto::as_bytes("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(mapped("libcrypto.so.3"));
    EXPECT_TRUE(mapped("libssl.so.3"));
    EXPECT_TRUE(platform::load_openssl());
}

TEST(OpenSsl, TheTlsContextIsMadeOverTheLoadedLibrary) {
    client::TlsContext tls;
    const auto made = tls.get();
    ASSERT_TRUE(made) << made.error();
    EXPECT_NE((*made)->native_handle(), nullptr);
}

// Only beside the stand-in libraries: QUORVANE_OPENSSL_ERROR holds how the loader's error begins.
TEST(OpenSslMissing, EveryCallFailsWithTheLoadersReasonAndNothingCrashes) {
    const char* expected = std::getenv("QUORVANE_OPENSSL_ERROR");
    if (expected == nullptr) GTEST_SKIP() << "runs beside the stand-in libraries only";
    const auto loaded = platform::load_openssl();
    ASSERT_FALSE(loaded);
    EXPECT_TRUE(loaded.error().starts_with(expected)) << loaded.error();

    // A request to an HTTPS backend fails before it connects, and the user reads the reason whole.
    boost::asio::io_context io;
    auto api = std::make_shared<client::ApiClient>(io.get_executor(), "https://127.0.0.1:1");
    std::optional<std::expected<quorvane::api::RestValue, std::string>> reply;
    boost::asio::co_spawn(io, client::send_request(api, client::Method::Get, "/presence/x"),
                          [&](std::exception_ptr, std::expected<quorvane::api::RestValue, std::string> r) { reply = r; });
    ASSERT_TRUE(run_until(io, [&] { return reply.has_value(); }));
    ASSERT_FALSE(*reply);
    EXPECT_EQ(reply->error(), "request failed: TLS setup failed: " + loaded.error());
    EXPECT_EQ(quorvane::convex_parse::clean_error(reply->error()), reply->error());

    // The first crypto step after signing in gives the same reason.
    TempDir data;
    const auto identity = crypto::load_or_create_identity(data.path(), "u-ann");
    ASSERT_FALSE(identity);
    EXPECT_EQ(identity.error(), loaded.error());

    // The primitives fail as they do when OpenSSL fails; a wipe still wipes.
    EXPECT_THROW(crypto::random_bytes(16), std::runtime_error);
    EXPECT_THROW(crypto::sha256(crypto::as_bytes("abc")), std::runtime_error);
    const crypto::Key32 key{1};
    EXPECT_FALSE(crypto::x25519_public(key));
    EXPECT_FALSE(crypto::aes_gcm_seal(key, crypto::Nonce12{}, crypto::as_bytes("text")));
    std::array<std::uint8_t, 4> secret{1, 2, 3, 4};
    crypto::wipe(secret);
    EXPECT_EQ(secret, (std::array<std::uint8_t, 4>{}));
    EXPECT_FALSE(client::TlsContext().get());
}
