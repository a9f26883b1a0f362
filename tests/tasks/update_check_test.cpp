/*
 * Checks the self-update from the version request to the replaced program, against a loopback
 * HTTPS server. Signatures and patches come from the openssl and bsdiff command line tools, so
 * both must be installed. UpdateWorld holds what one check needs, and a test changes the server's
 * answers before it calls check(). That call reads the version, tries a delta, falls back to the
 * full package, and saves the result beside the program together with its signature. apply_update
 * is a separate, later step that puts the saved file in the program's place.
 */
#include "tasks/update_check.hpp"

#include "state/window_lines.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <boost/asio/use_future.hpp>

#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "crypto/base64.hpp"
#include "crypto/primitives.hpp"
#include "loopback_backend.hpp"
#include "platform/process.hpp"
#include "runtime/runtime.hpp"
#include "test_pki.hpp"
#include "util/env_guard.hpp"
#include "util/private_home.hpp"

namespace q = quorvane;
namespace uc = quorvane::update_check;
namespace fs = std::filesystem;
using q::fixtures::LoopbackBackend;
using q::fixtures::Reply;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A file that cannot be opened reads as empty, so a missing result shows up as a failed comparison
// and not as an exception. The stream buffer iterators take each byte as it is, white space
// included.
Bytes read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed at the end of this statement. The tools
// started right afterwards depend on finding the whole file.
void write_bytes(const fs::path& p, const Bytes& b) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

std::string as_text(const Bytes& b) { return {b.begin(), b.end()}; }
Bytes as_bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The same seed gives the same bytes on every run and platform, because the standard fixes what
// mt19937 produces. Each UpdateWorld therefore starts with an identical old program.
Bytes random_bytes(std::size_t n, std::uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out) b = static_cast<std::uint8_t>(gen());
    return out;
}

// The assertions here return from this helper and not from the test that called it: a tool that
// fails marks the test as failed, and the caller goes on.
void run_tool(const std::vector<std::string>& argv) {
    auto pid = q::platform::spawn_program(argv);
    ASSERT_TRUE(pid.has_value()) << argv[0];
    ASSERT_EQ(q::platform::wait_program(*pid), 0) << argv[0];
}

// A release signer as the release tooling has one: a key made by the openssl tool, signatures
// made by it too, so our check meets an independent signer.
struct Signer {
    // Just a reference, so the folder must outlive the signer. It also has to stay declared before
    // the key path, whose initializer uses it.
    const TempDir& dir;
    fs::path key = dir.path() / "release-key.pem";
    std::string public_key_base64;

    explicit Signer(const TempDir& d) : dir(d) {
        run_tool({"openssl", "genpkey", "-algorithm", "ed25519", "-out", key.string()});
        const auto der = dir.path() / "release-key.der";
        run_tool({"openssl", "pkey", "-in", key.string(), "-pubout", "-outform", "DER", "-out", der.string()});
        const Bytes spki = read_bytes(der);
        // In the DER form of an Ed25519 public key the 32 raw key bytes come last, and the update
        // settings want just these, in base64.
        public_key_base64 = q::crypto::base64_encode(q::crypto::ByteView(spki).last(32));
    }
    // Both files have fixed names and are overwritten by each call. Ed25519 signs the message
    // itself and not a digest made beforehand, which is why the tool is given -rawin. The result
    // is the raw 64-byte signature.
    Bytes sign(const Bytes& data) const {
        const auto in = dir.path() / "to-sign";
        const auto out = dir.path() / "signature";
        write_bytes(in, data);
        run_tool({"openssl", "pkeyutl", "-sign", "-inkey", key.string(), "-rawin", "-in", in.string(), "-out",
                  out.string()});
        return read_bytes(out);
    }
};

// Returns the patch that turns the old bytes into the new ones. The three files have fixed names
// in the folder, so a second call overwrites the first one's; the patch has already been read back
// by then.
Bytes bsdiff(const TempDir& dir, const Bytes& old_bytes, const Bytes& new_bytes) {
    const auto o = dir.path() / "diff-old", n = dir.path() / "diff-new", p = dir.path() / "diff-patch";
    write_bytes(o, old_bytes);
    write_bytes(n, new_bytes);
    run_tool({"bsdiff", o.string(), n.string(), p.string()});
    return read_bytes(p);
}

// An encrypted delta: "QVD1", the nonce, the sealed patch, and the signature when given.
Bytes sealed_delta(const q::crypto::Key32& key, const Bytes& patch, const std::optional<Bytes>& signature) {
    // A new nonce for each delta, since AES-GCM must not see the same nonce twice under one key.
    // The reader finds it in the clear, right after the four letters.
    const auto nonce = q::crypto::random_array<12>();
    const auto sealed = q::crypto::aes_gcm_seal(key, nonce, patch);
    Bytes out = as_bytes("QVD1");
    for (const auto b : nonce) out.push_back(b);  // g++ 12 rule 13, docs/toolchain.md
    out.insert(out.end(), sealed->begin(), sealed->end());
    // The signature is appended after the sealed part and is not encrypted. Without it the updater
    // has to fetch the signature file from the server.
    if (signature) out.insert(out.end(), signature->begin(), signature->end());
    return out;
}

Reply binary(const Bytes& b, unsigned status = 200) { return Reply::text(status, as_text(b), "application/octet-stream"); }

// This build's version (NEWS's) and the release after it, which the update server offers.
const std::string own(uc::program_version);
// Adds one to the last number as a number, not as a digit: a version ending in .9 would be
// followed by one ending in .10. It is defined after own, which it reads while it is being
// initialized.
const std::string next =
    own.substr(0, own.rfind('.') + 1) + std::to_string(std::stoul(own.substr(own.rfind('.') + 1)) + 1);

// This path has no "v" before the new version. A fresh UpdateWorld advertises the version with a
// "v", so a test that serves a delta here must first answer /version with the bare number.
const std::string delta_path = "/deltas/Quorvane-" + own + "-" + next + ".delta";

// An update server over HTTPS with a release signer, and this program as a file in a folder the
// user owns.
struct UpdateWorld {
    // The order of the members matters, as they are initialized from top to bottom: the signer and
    // the executable need the folder, and the server needs the certificates. Destruction runs the
    // other way, so the runtime stops before the server does and the folder goes last.
    TempDir dir;
    Signer signer{dir};
    q::fixtures::TestPki pki = q::fixtures::make_test_pki({"localhost"}, {"127.0.0.1"});
    // Port 0 lets the system choose a free port, so the address is known only from base_url().
    LoopbackBackend server{LoopbackBackend::Options{"127.0.0.1", 0, pki.server}};
    q::runtime::Runtime rt{2};
    q::crypto::Key32 delta_key = q::crypto::random_array<32>();
    fs::path executable = dir.path() / "quorvane";
    Bytes old_program = random_bytes(60'000, 11);
    Bytes new_program;

    UpdateWorld() {
        new_program = old_program;
        // Changes one byte in every 1,234 from position 500 on, 49 bytes out of 60,000. Old and
        // new program have the same length and are mostly equal, the case in which a delta pays
        // off.
        for (std::size_t i = 500; i < new_program.size(); i += 1234) new_program[i] ^= 0x33;
        write_bytes(executable, old_program);
        ::chmod(executable.c_str(), 0755);
        // The version text has spaces, a "v" and a line end around it. The check must trim the
        // white space but keep the "v", which turns up again in the delta's name and in the
        // messages.
        server.answer("GET", "/version", Reply::text(200, "  v" + next + " \n"));
    }

    // Built anew from the members on each call, so a test may change the executable's path after
    // construction and the next check uses it.
    uc::UpdateSettings settings() const {
        uc::UpdateSettings s;
        const std::string base = server.base_url();
        // The paths are this test's own choice. configured_settings, checked at the end, asks for
        // version.txt instead.
        s.version_url = base + "/version";
        s.delta_base_url = base + "/deltas/";
        s.full_package_url = base + "/Quorvane";
        s.signature_url = base + "/Quorvane.sig";
        s.signing_key = signer.public_key_base64;
        s.delta_key = q::crypto::base64_encode(delta_key);
        s.executable = executable;
        // The server's certificate comes from a test authority, and the HTTPS client accepts it
        // because that authority is passed along here.
        s.http.extra_ca_pem = pki.ca_pem;
        return s;
    }
    // Not part of the constructor, so that a test can leave the package or its signature out. It
    // signs and serves new_program as it is at this moment, so later changes to that member need
    // another call.
    void serve_full_release() {
        server.answer("GET", "/Quorvane", binary(new_program));
        server.answer("GET", "/Quorvane.sig", binary(signer.sign(new_program)));
    }
    uc::CheckOutcome check() {
        return q::runtime::asio::co_spawn(rt.executor(), uc::download_update(settings()), q::runtime::asio::use_future)
            .get();
    }
    // Fetches a path of this world's own server; the test of foreign addresses has a helper of its
    // own that takes the whole URL.
    std::expected<Bytes, uc::FetchFailure> fetch(const std::string& path, uc::FetchLimit limit) {
        return q::runtime::asio::co_spawn(rt.executor(), uc::fetch_limited(server.base_url() + path, limit, settings().http),
                                          q::runtime::asio::use_future)
            .get();
    }
    // The saved update lies in the program's own folder under its full name plus ".new", here
    // "quorvane.new".
    fs::path saved() const { return fs::path(executable.string() + ".new"); }
    // Compares the whole target, so a request for "/Quorvane.sig" does not count as one for
    // "/Quorvane".
    bool asked_for(std::string_view target) const {
        for (const auto& r : server.requests())
            if (r.target == target) return true;
        return false;
    }
};

//! The failure of the outcome in the words the about page says it with.
std::string error_of(const uc::CheckOutcome& outcome) {
    // When the outcome is something else than an error, the fixed text makes a comparison fail in
    // a readable way.
    const auto* e = std::get_if<uc::UpdateError>(&outcome);
    return e ? q::status::update_failure_words(*e) : "(no error)";
}

}  // namespace

TEST(UpdateVersions, Ordering) {
    struct Case {
        const char* advertised;
        bool newer;
    };
    const Case cases[] = {
        {" v0.1.20 ", true}, {"0.1.19", false},   {"0.1", false},     {"0.1.19.1", true},   {"0.2.0-beta", true},
        {"vv1", true},       {"+0.+2", true},     {"", false},        {"v", false},         {"x1.0", false},
        {"0.1.18.9", false}, {"0.01.020", true},  {"99999999999999999999.1", false},        {"1..2", true},
    };
    for (const auto& c : cases) EXPECT_EQ(uc::is_newer(c.advertised, "0.1.19"), c.newer) << c.advertised;
    // This build's own version orders as the update server's texts do.
    EXPECT_TRUE(uc::is_newer(next, uc::program_version));
    EXPECT_TRUE(uc::is_newer(" v" + next + " ", uc::program_version));
    EXPECT_FALSE(uc::is_newer(own, uc::program_version));
    // The part "0-beta" ends the reading and is dropped itself, together with the 7 after it.
    EXPECT_EQ(uc::version_parts("0.2.0-beta.7"), (std::vector<std::uint64_t>{0, 2}));
    // The advertised text goes into the file name unchanged, "v" included, so the name on the
    // server has to be spelled as the version text is.
    EXPECT_EQ(uc::delta_file_name("0.1.19", "v0.1.20"), "Quorvane-0.1.19-v0.1.20.delta");
}

TEST(UpdateCheck, FullDownloadIsSavedWithItsSignature) {
    UpdateWorld w;
    w.serve_full_release();  // no delta on the server: its 404 leads to the full download
    const auto outcome = w.check();
    const auto* ready = std::get_if<uc::UpdateSaved>(&outcome);
    ASSERT_NE(ready, nullptr) << error_of(outcome);
    // The version is reported as the server wrote it, trimmed but with its "v".
    EXPECT_EQ(ready->version, "v" + next);
    EXPECT_EQ(ready->path, w.saved());
    EXPECT_EQ(read_bytes(w.saved()), w.new_program);
    // Signing the same bytes again gives the same signature, because Ed25519 is deterministic, so
    // a new one can be compared with the saved file.
    EXPECT_EQ(read_bytes(uc::signature_path(w.saved())), w.signer.sign(w.new_program));
    EXPECT_TRUE(w.asked_for("/deltas/Quorvane-" + own + "-v" + next + ".delta"));  // the text as written
    EXPECT_EQ(read_bytes(w.executable), w.old_program);  // nothing replaced before quitting
}

TEST(UpdateCheck, DeltasMadeWithBsdiffRebuildTheNewProgram) {
    // The signature can travel inside a sealed delta but not inside a plain patch, hence three
    // cases and not four.
    struct Case {
        const char* name;
        bool sealed;
        bool embedded_signature;
    };
    const Case cases[] = {{"plain patch", false, false},
                          {"encrypted, signature beside it", true, false},
                          {"encrypted, signature inside", true, true}};
    for (const auto& c : cases) {
        UpdateWorld w;
        // Replaces the default answer by one without the "v", so the updater asks for exactly
        // delta_path.
        w.server.answer("GET", "/version", Reply::text(200, next));
        const Bytes patch = bsdiff(w.dir, w.old_program, w.new_program);
        const Bytes signature = w.signer.sign(w.new_program);
        const Bytes delta = c.sealed ? sealed_delta(w.delta_key, patch, c.embedded_signature ? std::optional(signature)
                                                                                              : std::nullopt)
                                     : patch;
        w.server.answer("GET", delta_path, binary(delta));
        // With the signature inside the delta, the server has no signature file at all, so the
        // update can succeed only by using the embedded one.
        if (!c.embedded_signature) w.server.answer("GET", "/Quorvane.sig", binary(signature));
        const auto outcome = w.check();
        ASSERT_TRUE(std::holds_alternative<uc::UpdateSaved>(outcome)) << c.name << ": " << error_of(outcome);
        EXPECT_EQ(read_bytes(w.saved()), w.new_program) << c.name;
        EXPECT_EQ(read_bytes(uc::signature_path(w.saved())), signature) << c.name;
        // The package was never asked for, so the saved program must have been rebuilt from the
        // old one and the delta.
        EXPECT_FALSE(w.asked_for("/Quorvane")) << c.name;
        EXPECT_EQ(w.asked_for("/Quorvane.sig"), !c.embedded_signature) << c.name;
    }
}

TEST(UpdateCheck, UnusableDeltasFallBackToTheFullDownload) {
    // Supplies the old and the new program from which the patches are made; its own server is not
    // asked for anything.
    UpdateWorld tmp;
    const Bytes patch = bsdiff(tmp.dir, tmp.old_program, tmp.new_program);
    Bytes truncated(patch.begin(), patch.begin() + static_cast<std::ptrdiff_t>(patch.size() / 2));
    Bytes hostile = patch;  // claims a new program larger than any download may be
    hostile[24] = 0x01, hostile[25] = 0x00, hostile[26] = 0x00, hostile[27] = 0x10;
    // This patch applies to the old program without trouble but yields 1,000 other bytes, so it is
    // the signature that turns it down.
    Bytes wrong_result = bsdiff(tmp.dir, tmp.old_program, random_bytes(1000, 3));  // not what was signed
    Bytes tampered_seal = sealed_delta(tmp.delta_key, patch, std::nullopt);
    tampered_seal[20] ^= 1;
    Bytes short_seal = as_bytes("QVD1");
    // Of the 40 bytes, 4 are the letters and 12 the nonce, which leaves 24, fewer than the 64 a
    // signature would need.
    short_seal.resize(40, 0);  // opened whole: fails, no embedded signature is looked for
    const std::pair<const char*, Bytes> cases[] = {
        {"truncated patch", truncated},     {"hostile header", hostile},         {"wrong result", wrong_result},
        {"tampered seal", tampered_seal},   {"40-byte sealed delta", short_seal},
    };
    for (const auto& [name, delta] : cases) {
        UpdateWorld w;
        // The patches fit the bytes they were made from, so the program on disk must be the same
        // as the one used for bsdiff.
        w.old_program = tmp.old_program;
        write_bytes(w.executable, w.old_program);
        // Has to be set before serve_full_release, which serves and signs whatever the member
        // holds at that time.
        w.new_program = tmp.new_program;
        w.server.answer("GET", "/version", Reply::text(200, next));
        w.server.answer("GET", delta_path, binary(delta));
        w.serve_full_release();
        const auto outcome = w.check();
        ASSERT_TRUE(std::holds_alternative<uc::UpdateSaved>(outcome)) << name << ": " << error_of(outcome);
        EXPECT_EQ(read_bytes(w.saved()), w.new_program) << name;
        // The saved bytes would be the same after a delta that worked, so the request for the
        // package is what proves the fallback.
        EXPECT_TRUE(w.asked_for("/Quorvane")) << name;
    }
}

TEST(UpdateCheck, RefusalsAndFailuresSayWhy) {
    struct Case {
        const char* name;
        // Runs on a finished world just before the check and may replace its answers, the version
        // included. What it leaves alone, such as the missing delta, stays as the constructor made
        // it.
        std::function<void(UpdateWorld&)> arrange;
        std::string error;
    };
    // The world advertises a version that starts with "v". This sentence uses the text as it is,
    // while others put a "v" of their own before it, which is why they are expected with "vv".
    const std::string no_delta = "No usable delta for " + own + "\u2192v" + next + ", and full download failed: ";
    const Case cases[] = {
        {"flipped byte",
         [](UpdateWorld& w) {
             Bytes flipped = w.new_program;
             // One changed byte leaves the length as it was. The signature is made over the
             // unchanged program and is valid in itself, so the mismatch has to be found by
             // checking it against the download.
             flipped[1000] ^= 0x01;
             w.server.answer("GET", "/Quorvane", binary(flipped));
             w.server.answer("GET", "/Quorvane.sig", binary(w.signer.sign(w.new_program)));
         },
         "Refusing update vv" + next + ": signature doesn't match the downloaded exe"},
        {"63-byte signature",
         [](UpdateWorld& w) {
             // The complete release is served first and then the signature is replaced, since a
             // later answer for the same path takes the place of the earlier one.
             w.serve_full_release();
             Bytes sig = w.signer.sign(w.new_program);
             sig.pop_back();
             w.server.answer("GET", "/Quorvane.sig", binary(sig));
         },
         "Refusing update vv" + next +
             ": no valid signature file on the server and this build requires signed releases"},
        {"no package", [](UpdateWorld&) {},
         "Update vv" + next + " is advertised, but no package for your build (v" + own + ") is on the server. Need "
         "deltas/Quorvane-" + own + "-v" + next + ".delta or Quorvane.exe (404)."},
        {"server error", [](UpdateWorld& w) { w.server.answer("GET", "/Quorvane", Reply::text(500, "down")); },
         no_delta + "server returned HTTP 500 Internal Server Error"},
        {"declared too large",
         [](UpdateWorld& w) {
             // The version request's shipped cap is 1,024 bytes; this head promises 1,100.
             w.server.answer("GET", "/version", Reply{200, std::string(1000, ' '), "text/plain", {},
                                                      Reply::Mode::HeadThenClose});
         },
         "Couldn't check for updates: download too large (1100 bytes)"},
        {"version request fails", [](UpdateWorld& w) { w.server.answer("GET", "/version", Reply::text(503, "")); },
         "Couldn't check for updates: server returned HTTP 503 Service Unavailable"},
        {"empty version", [](UpdateWorld& w) { w.server.answer("GET", "/version", Reply::text(200, " \n")); },
         "Couldn't check for updates: the server gave no version"},
    };
    for (const auto& c : cases) {
        UpdateWorld w;
        c.arrange(w);
        const auto outcome = w.check();
        EXPECT_EQ(error_of(outcome), c.error) << c.name;
        // Whatever went wrong, nothing may be left under the saved name, where a later
        // apply_update would look for it.
        EXPECT_FALSE(fs::exists(w.saved())) << c.name;
    }
}

TEST(UpdateCheck, NothingNewerAndAProgramTheUserMayNotReplace) {
    UpdateWorld same;
    same.server.answer("GET", "/version", Reply::text(200, own));
    EXPECT_TRUE(std::holds_alternative<uc::NoUpdate>(same.check()));

    UpdateWorld installed;
    installed.serve_full_release();
    // Set after construction, which works because settings() reads the member at each call. The
    // updater sees that it cannot write there and says so before it spends a download; the last
    // check of this test confirms that the package was not asked for.
    installed.executable = installed.dir.path() / "system" / "quorvane";  // a folder that is not there
    const auto outcome = installed.check();
    EXPECT_EQ(error_of(outcome), "Update vv" + next +
                                     " is available. This copy of Quorvane can't replace itself; update it the way it "
                                     "was installed.");
    EXPECT_FALSE(installed.asked_for("/Quorvane"));
}

TEST(UpdateCheck, FetchHonoursItsCap) {
    UpdateWorld w;
    w.server.answer("GET", "/ten", Reply::text(200, "0123456789"));
    w.server.answer("GET", "/eleven", Reply::text(200, "0123456789A"));
    // The cap counts bytes and is inclusive: the ten-byte body passes and the eleven-byte one is
    // refused.
    const uc::FetchLimit ten{10, std::chrono::seconds(30)};
    EXPECT_EQ(w.fetch("/ten", ten), as_bytes("0123456789"));
    // Status 0 marks a failure that is not about an HTTP status. The missing path below carries
    // its 404, which lets the updater tell "not there" from other failures.
    EXPECT_EQ(w.fetch("/eleven", ten), std::unexpected(uc::FetchFailure{0, "download too large (11 bytes)"}));
    const auto refused = w.fetch("/missing", ten);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), (uc::FetchFailure{404, "server returned HTTP 404 Not Found"}));
}

// An update replaces the program: plain HTTP is taken only from this machine, and a refused
// address is never asked.
TEST(UpdateCheck, DownloadsOnlyOverHttpsOrFromThisMachine) {
    UpdateWorld w;
    LoopbackBackend plain;  // plain HTTP on 127.0.0.1
    plain.answer("GET", "/ten", Reply::text(200, "0123456789"));
    const uc::FetchLimit ten{10, std::chrono::seconds(30)};
    // Takes a full URL, so that hosts other than the world's server can be tried, with the same
    // HTTP settings and a cap of ten bytes.
    auto fetch = [&](const std::string& url) {
        return q::runtime::asio::co_spawn(w.rt.executor(), uc::fetch_limited(url, ten, w.settings().http),
                                          q::runtime::asio::use_future)
            .get();
    };
    const std::string port = std::to_string(plain.port());
    EXPECT_EQ(fetch("http://127.0.0.1:" + port + "/ten"), as_bytes("0123456789"));
    EXPECT_EQ(fetch("http://localhost:" + port + "/ten"), as_bytes("0123456789"));
    const std::vector<std::string> refused{"http://update.example.invalid/ten",
                                           "http://127.0.0.1.evil.example:" + port + "/ten",
                                           "http://user@127.0.0.1:" + port + "/ten", "ftp://127.0.0.1:" + port + "/ten",
                                           "not a url"};
    for (const auto& url : refused) {
        EXPECT_EQ(fetch(url), std::unexpected(uc::FetchFailure{0, "refused " + url + ": update downloads need https://"}))
            << url;
    }
    // The two requests are the accepted fetches. Three of the refused addresses carry this
    // server's port, and none of them led to a request.
    EXPECT_EQ(plain.requests().size(), 2u);

    // A release whose package lies behind plain HTTP elsewhere is refused before it is fetched,
    // and said so, whatever its address holds (a "404" in it is no missing package).
    w.serve_full_release();
    for (const std::string package : {"http://update.example.invalid/Quorvane", "http://update.example.invalid/v404/Quorvane"}) {
        // A changed copy: the version still comes from the world's HTTPS server, so the check gets
        // as far as the delta and the package, and both of those are refused.
        auto settings = w.settings();
        settings.delta_base_url = "http://update.example.invalid/deltas/";
        settings.full_package_url = package;
        const auto outcome = q::runtime::asio::co_spawn(w.rt.executor(), uc::download_update(settings),
                                                        q::runtime::asio::use_future)
                                 .get();
        EXPECT_EQ(error_of(outcome), "No usable delta for " + own + "\u2192v" + next +
                                         ", and full download failed: refused " + package +
                                         ": update downloads need https://");
        EXPECT_FALSE(fs::exists(w.saved()));
    }
}

TEST(UpdateSignature, KeyAndLengthChecks) {
    TempDir dir;
    Signer signer(dir);
    const Bytes data = as_bytes("program bytes");
    const Bytes sig = signer.sign(data);
    EXPECT_TRUE(uc::verify_update_signature(data, sig, signer.public_key_base64));
    // The first key is not base64 at all; the second decodes well but is one byte short of 32.
    // Each gets its own message, so a wrong setting can be told from a wrong signature.
    const std::pair<std::string, std::string> bad_keys[] = {
        {"not base64!", "embedded update key is invalid: not valid base64"},
        {q::crypto::base64_encode(Bytes(31, 1)), "embedded update key must be 32 bytes"},
    };
    for (const auto& [key, error] : bad_keys)
        EXPECT_EQ(uc::verify_update_signature(data, sig, key), std::unexpected(error)) << key;
    // The length is checked on its own and reported with the number found, before it comes to
    // whether the signature matches.
    EXPECT_EQ(uc::verify_update_signature(data, Bytes(63, 0), signer.public_key_base64),
              std::unexpected(std::string("signature must be 64 raw bytes, got 63")));
    EXPECT_EQ(uc::verify_update_signature(as_bytes("program byteS"), sig, signer.public_key_base64),
              std::unexpected(std::string("signature doesn't match the downloaded exe")));
}

TEST(UpdateApply, ReplacesOnlyWithAVerifiedSavedUpdate) {
    UpdateWorld w;
    w.serve_full_release();
    ASSERT_TRUE(std::holds_alternative<uc::UpdateSaved>(w.check()));
    // Tampered after saving: both files go, the program stays as it is.
    Bytes tampered = read_bytes(w.saved());
    // The signature on disk stays the one for the untouched bytes, so this one changed bit must be
    // found when the saved file is checked again at installation.
    tampered[10] ^= 1;
    write_bytes(w.saved(), tampered);
    uc::apply_update(w.settings(), w.saved(), false);
    EXPECT_FALSE(fs::exists(w.saved()));
    EXPECT_FALSE(fs::exists(uc::signature_path(w.saved())));
    EXPECT_EQ(read_bytes(w.executable), w.old_program);

    // Saved again and untouched: it takes the program's place and keeps its mode bits.
    ASSERT_TRUE(std::holds_alternative<uc::UpdateSaved>(w.check()));
    // Any path but the one derived from the executable is ignored. The saved update is left alone
    // too, as the next call still installs it.
    uc::apply_update(w.settings(), w.dir.path() / "elsewhere.new", false);  // not the saved update
    EXPECT_EQ(read_bytes(w.executable), w.old_program);
    uc::apply_update(w.settings(), w.saved(), false);
    EXPECT_EQ(read_bytes(w.executable), w.new_program);
    struct stat st {};
    ASSERT_EQ(::stat(w.executable.c_str(), &st), 0);
    // The mask removes the file type and keeps the permission bits, which must be the 0755 the
    // constructor gave the old program.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_FALSE(fs::exists(w.saved()));
    EXPECT_FALSE(fs::exists(uc::signature_path(w.saved())));
}

// The check before a restart says why a file cannot be installed, so the program can keep
// running and tell the user; a file that fails is gone with its signature.
TEST(UpdateApply, TheCheckBeforeTheRestartSaysWhy) {
    UpdateWorld w;
    w.serve_full_release();
    ASSERT_TRUE(std::holds_alternative<uc::UpdateSaved>(w.check()));
    // A passing check changes nothing on disk: the saved update is still there for the steps that
    // follow.
    EXPECT_TRUE(uc::check_saved_update(w.settings(), w.saved()));
    using Install = q::api::InstallFailure;
    EXPECT_EQ(uc::check_saved_update(w.settings(), w.dir.path() / "elsewhere.new"),
              std::unexpected(Install{Install::Kind::Moved}));
    EXPECT_TRUE(fs::exists(w.saved()));  // a wrong path touches nothing

    Bytes tampered = read_bytes(w.saved());
    tampered[10] ^= 1;
    write_bytes(w.saved(), tampered);
    EXPECT_EQ(uc::check_saved_update(w.settings(), w.saved()),
              std::unexpected(Install{Install::Kind::BadSignature, "signature doesn't match the downloaded exe"}));
    EXPECT_FALSE(fs::exists(w.saved()));
    EXPECT_FALSE(fs::exists(uc::signature_path(w.saved())));
    EXPECT_EQ(read_bytes(w.executable), w.old_program);

    // The failed check removed both files, so the update has to be downloaded again before the
    // next case.
    ASSERT_TRUE(std::holds_alternative<uc::UpdateSaved>(w.check()));
    // Without its signature the saved program cannot be checked, so it is reported with a kind of
    // its own and removed as well.
    fs::remove(uc::signature_path(w.saved()));
    EXPECT_EQ(uc::check_saved_update(w.settings(), w.saved()),
              std::unexpected(Install{Install::Kind::SignatureMissing}));
    EXPECT_FALSE(fs::exists(w.saved()));
}

TEST(UpdateSettings, ComeFromTheConfigurationAndNothingIsBuiltIn) {
    {
        // The inner block ends these guards before the second half sets up the same variables
        // differently.
        EnvGuard url("QUORVANE_UPDATE_URL", "https://updates.example/linux");
        EnvGuard key("QUORVANE_UPDATE_SIGNING_KEY", "c2lnbmluZw==");
        EnvGuard delta("QUORVANE_UPDATE_DELTA_KEY", "ZGVsdGE=");
        const auto s = uc::configured_settings();
        // The configured address has no slash at its end; each location is that address, a slash
        // and a fixed name.
        EXPECT_EQ(s.version_url, "https://updates.example/linux/version.txt");
        EXPECT_EQ(s.delta_base_url, "https://updates.example/linux/deltas/");
        EXPECT_EQ(s.full_package_url, "https://updates.example/linux/Quorvane");
        EXPECT_EQ(s.signature_url, "https://updates.example/linux/Quorvane.sig");
        EXPECT_EQ(s.signing_key, "c2lnbmluZw==");
        EXPECT_EQ(s.delta_key, "ZGVsdGE=");
        // The program to be replaced is the one that is running, found through the link that Linux
        // keeps in /proc.
        EXPECT_EQ(s.executable, fs::read_symlink("/proc/self/exe"));
    }
    // A null value stands for a variable that is not set, and the settings must then be empty
    // instead of falling back to an address or key of their own.
    EnvGuard url("QUORVANE_UPDATE_URL", nullptr);
    EnvGuard key("QUORVANE_UPDATE_SIGNING_KEY", nullptr);
    const auto s = uc::configured_settings();
    EXPECT_TRUE(s.version_url.empty());
    EXPECT_TRUE(s.signing_key.empty());
    q::runtime::Runtime rt{1};
    // No server runs in this part: with an empty version address the check ends with its own
    // message.
    const auto outcome =
        q::runtime::asio::co_spawn(rt.executor(), uc::download_update(s), q::runtime::asio::use_future).get();
    EXPECT_EQ(error_of(outcome), "Couldn't check for updates: no update server is configured");
}
