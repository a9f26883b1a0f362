// The real program against an https backend whose certificate a private authority signed, known to
// the program only through OpenSSL's default verify paths, where a system's trust store stands
// (moved here by SSL_CERT_FILE and SSL_CERT_DIR): it signs in and opens its realtime socket when
// the authority is there, and refuses the backend when another one is.
#include "every_route.hpp"
#include "loopback_backend.hpp"
#include "platform/process.hpp"
#include "real_program.hpp"
#include "test_pki.hpp"
#include "wait_until.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// A namespace of its own: the file shares a unit with the other program tests.
namespace trust_store {

namespace fs = std::filesystem;
namespace fx = quorvane::fixtures;
using namespace std::chrono_literals;

using quorvane::testing::wait_until;

// A trust store as OpenSSL reads one: a file of certificates, or a folder of them named by
// their subject's hash, as update-ca-certificates and `openssl rehash` leave them.
enum class Store { File, Folder };

void fill_store(Store store, const fs::path& at, const std::string& ca_pem) {
    fs::create_directories(at / "certs");
    std::ofstream(at / "ca.pem") << ca_pem;
    if (store == Store::File) return;
    auto hash = quorvane::platform::program_output({"openssl", "x509", "-hash", "-noout", "-in", (at / "ca.pem").string()});
    ASSERT_TRUE(hash) << hash.error();
    hash->erase(hash->find_last_not_of('\n') + 1);
    fs::rename(at / "ca.pem", at / "certs" / (*hash + ".0"));
}

TEST(TrustStore, TheProgramTrustsTheSystemsAuthoritiesAndNoOther) {
    struct Row {
        const char* what;
        Store store;
        bool backends_authority;  // else an authority of its own that signed nothing here
    } rows[] = {
        {"the authority in the store's file", Store::File, true},
        {"the authority in the store's folder", Store::Folder, true},
        {"another authority", Store::File, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const fx::TestPki pki = fx::make_test_pki({"localhost"}, {"127.0.0.1"});
        fx::LoopbackBackend::Options options;
        options.tls = pki.server;
        fx::LoopbackBackend backend(options);
        fx::add_every_route(backend);
        fx::add_signed_in_user(backend, "u-ann", "ann", "token-ann");
        ASSERT_EQ(backend.base_url().rfind("https://", 0), 0u);

        quorvane::testing::ProgramHome home;
        ASSERT_TRUE(home.save_session("token-ann"));
        const fs::path store = home.path() / "trust";
        fill_store(row.store, store, row.backends_authority ? pki.ca_pem : fx::make_test_pki({"localhost"}).ca_pem);
        // Neither variable may leave the other road open to the machine's own store.
        quorvane::testing::RealProgram program(home.path(), {{"API_URL", backend.base_url()},
                                                             {"SSL_CERT_FILE", (store / "ca.pem").string()},
                                                             {"SSL_CERT_DIR", (store / "certs").string()},
                                                             {"TESSALOY_RELAY", "ws://127.0.0.1:9"}});
        const auto signed_in = [&] {
            const auto tokens = backend.socket_tokens();
            return std::find(tokens.begin(), tokens.end(), "token-ann") != tokens.end();
        };
        if (row.backends_authority) {
            // The socket may open before the session's own look-up is answered: wait for both.
            const auto asked_who = [&] {
                const auto requests = backend.requests();
                return std::any_of(requests.begin(), requests.end(),
                                   [](const auto& r) { return r.method == "GET" && r.target == "/auth/me"; });
            };
            EXPECT_TRUE(wait_until(signed_in, 30s)) << program.said();
            EXPECT_TRUE(wait_until(asked_who, 30s)) << program.said();
            EXPECT_EQ(backend.broken_handshakes(), 0u);
        } else {
            EXPECT_TRUE(wait_until([&] { return backend.broken_handshakes() > 0; }, 30s)) << program.said();
            EXPECT_TRUE(backend.requests().empty());
            EXPECT_FALSE(signed_in());
        }
        EXPECT_TRUE(program.running()) << program.said();
    }
}

}  // namespace trust_store
