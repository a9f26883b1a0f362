// The user's files kept for the user alone, and a key file that is there but not fit to use: the
// real loop against the loopback backend, in a private home whose key file holds the master key.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "crypto/decrypt_cache.hpp"
#include "crypto/stores/local_settings.hpp"
#include "crypto/stores/protected_file.hpp"
#include "platform/protect.hpp"
#include "routes_conv.hpp"
#include "routes_social.hpp"
#include "state/status_lines.hpp"
#include "state/update/reduce.hpp"
#include "util/raw_file.hpp"

#include "loop_harness.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace msg = quorvane::msg;
namespace fx = quorvane::fixtures;
namespace fs = std::filesystem;
using quorvane::testing::LoopHarness;

// Named, so that its helpers hide those of the tests built in the same unit.
namespace private_files {
namespace {

// Alice, verified, whose sign-in "tok-alice" an earlier start saved.
LoopHarness::Options alice(std::function<void(const fs::path&)> then = {}) {
    LoopHarness::Options o;
    o.serve = [](fx::LoopbackBackend& b) {
        fx::add_conv_routes(b);
        fx::add_social_routes(b);
        b.with_data([](fx::BackendData& d) {
            d.world.add_user("u-alice", "alice", "tok-alice", {{"email", "alice@example.org"}, {"email_verified", true}});
            d.world.passwords["u-alice"] = "pw-alice";
        });
    };
    o.prepare = [then = std::move(then)](const fs::path& dir) {
        ASSERT_TRUE(q::crypto::save_session_file(dir, "tok-alice"));
        if (then) then(dir);
        // The client starts anew: it knows no key it read here.
        q::platform::secret_service_clear();
    };
    return o;
}

fs::path key_file() { return *q::platform::default_key_file(); }

mode_t mode_of(const fs::path& p) {
    struct stat st{};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

std::map<std::string, std::string> files_of(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), dir).string()] = read_raw(entry.path());
    return files;
}

bool has_session(const q::AppState& s) { return s.connection.session.has_value(); }

q::crypto::DecryptCache cache_with(std::string_view ciphertext, std::string plain) {
    q::crypto::DecryptCache cache;
    cache.insert("", ciphertext, std::move(plain));
    return cache;
}

}  // namespace

// A backup restored with a looser umask: the user's own key, data folder and files are made the
// user's alone again, and the saved sign-in opens with that key as before.
TEST(PrivateFiles, TheUsersOwnLooseFilesAreTightenedAndStillOpen) {
    LoopHarness h(alice([](const fs::path& dir) {
        write_raw(dir / "settings.json", "{}");
        write_raw(dir / "panel_prefs.txt", "240,240");
        for (const auto& file : {dir / "settings.json", dir / "panel_prefs.txt", dir / "session.txt", key_file()})
            ::chmod(file.c_str(), 0666);
        ::chmod(key_file().parent_path().c_str(), 0755);
        ::chmod(dir.c_str(), 0777);
    }));
    ASSERT_TRUE(h.wait_for(has_session)) << h.read([](const q::AppState& s) { return quorvane::status::auth_text(s).value_or(""); });
    ASSERT_TRUE(h.disk_settled());
    EXPECT_EQ(mode_of(key_file()), 0600u);
    EXPECT_EQ(mode_of(key_file().parent_path()), 0700u);
    EXPECT_EQ(mode_of(h.data_dir()), 0700u);
    for (const char* name : {"settings.json", "panel_prefs.txt", "session.txt"})
        EXPECT_EQ(mode_of(h.data_dir() / name), 0600u) << name;
}

// Every folder a first start makes (the data folder, the key's folder and those above them that
// were missing) is the user's alone.
TEST(PrivateFiles, TheFoldersAFirstStartMakesAreTheUsersAlone) {
    LoopHarness::Options o = alice();
    o.prepare = {};
    LoopHarness h(std::move(o));
    ASSERT_FALSE(fs::exists(h.home().path() / "data"));
    h.post(q::ConnectionMsg{msg::AuthInput1Changed{"alice"}});
    h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-alice"}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.connection.client != nullptr; }));
    h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
    ASSERT_TRUE(h.wait_for(has_session));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.crypto.vault_loaded; }));
    ASSERT_TRUE(h.disk_settled());
    ASSERT_TRUE(fs::exists(key_file()));
    for (const fs::path& folder : {h.data_dir(), h.data_dir().parent_path(), key_file().parent_path(),
                                   key_file().parent_path().parent_path()})
        EXPECT_EQ(mode_of(folder), 0700u) << folder;
}

// A key file of another user's, or a link, is never used nor replaced: the sign-in view and the
// chats say why, no file is set aside or written over, and once the key file is mended the saved
// sign-in and the history open as before.
TEST(PrivateFiles, AKeyFileThatIsNotFitLeavesEveryFileInPlaceAndSaysWhy) {
    struct Case {
        const char* name;
        const char* why;
        void (*spoil)(const fs::path& key);
        void (*mend)(const fs::path& key);
    } cases[] = {
        {"another user's", "not yours", [](const fs::path& key) { ASSERT_EQ(::chown(key.c_str(), 4242, 4242), 0); },
         [](const fs::path& key) { ASSERT_EQ(::chown(key.c_str(), ::getuid(), ::getgid()), 0); }},
        {"a link", "not private",
         [](const fs::path& key) {
             fs::rename(key, key.string() + ".real");
             fs::create_symlink(key.string() + ".real", key);
         },
         [](const fs::path& key) {
             fs::remove(key);
             fs::rename(key.string() + ".real", key);
         }},
        // Cut short, as a crash or a partial restore leaves it: no new key may be made beside it.
        {"cut short", "not a key",
         [](const fs::path& key) {
             fs::copy_file(key, key.string() + ".whole");
             fs::resize_file(key, 16);
         },
         [](const fs::path& key) {
             fs::remove(key);
             fs::rename(key.string() + ".whole", key);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::map<std::string, std::string> before;
        LoopHarness h(alice([&](const fs::path& dir) {
            ASSERT_TRUE(q::crypto::save_decrypt_cache(cache_with("CT1", "kept words"), dir, "u-alice", "u-bob"));
            c.spoil(key_file());
            before = files_of(dir);
        }));
        const std::string said =
            "The key file " + key_file().string() + " is " + c.why + ": nothing is opened or replaced until it is.";
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) { return quorvane::status::auth_text(s) == said; }))
            << h.read([](const q::AppState& s) { return quorvane::status::auth_text(s).value_or("(none)"); });
        EXPECT_FALSE(h.read(has_session));
        // Beside the refusal the card's status line says the server's own state: it answers.
        EXPECT_TRUE(h.wait_for([](const q::AppState& s) { return quorvane::status::server_text(s) == "Connected to server"; }))
            << h.read([](const q::AppState& s) { return quorvane::status::server_text(s); });

        // Signed in by the form, the chats say it too; the sign-in is not saved over the old one.
        h.post(q::ConnectionMsg{msg::AuthInput1Changed{"alice"}});
        h.post(q::ConnectionMsg{msg::AuthInput2Changed{"pw-alice"}});
        h.post(q::ConnectionMsg{msg::SubmitAuthForm{}});
        ASSERT_TRUE(h.wait_for([&](const q::AppState& s) {
            return q::status::chat_text(s) && q::status::chat_text(s)->find(said) != std::string::npos;
        })) << h.read([](const q::AppState& s) { return q::status::chat_text(s).value_or("(none)"); });
        ASSERT_TRUE(h.disk_settled());
        EXPECT_EQ(files_of(h.data_dir()), before);

        c.mend(key_file());
        h.restart_core([](const fs::path&) { q::platform::secret_service_clear(); });
        ASSERT_TRUE(h.wait_for(has_session));
        ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.crypto.vault_loaded; }));
        EXPECT_EQ(q::crypto::load_decrypt_cache(h.data_dir(), "u-alice", "u-bob").get("m", "CT1"), "kept words");
    }
}

// The sealed sign-in waits for its key: once the key file is mended, the restore's back-off (the
// shipped one) opens it without a restart.
TEST(PrivateFiles, TheSavedSignInOpensOnceTheKeyFileIsMended) {
    LoopHarness h(alice([](const fs::path&) { ASSERT_EQ(::chown(key_file().c_str(), 4242, 4242), 0); }));
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return quorvane::status::auth_text(s).has_value(); }));
    EXPECT_TRUE(h.read([](const q::AppState& s) { return s.connection.saved_session_notice.has_value(); }));
    ASSERT_EQ(::chown(key_file().c_str(), ::getuid(), ::getgid()), 0);
    ASSERT_TRUE(h.wait_for(has_session, std::chrono::seconds(20)));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return quorvane::status::auth_text(s).has_value(); }));
}

// Caches an earlier start set aside because their key could not be had then come back into the
// pair's cache once the key opens again; one sealed under a key that is gone stays aside.
TEST(PrivateFiles, ACacheSetAsideForWantOfItsKeyIsReadBack) {
    const std::string aside = "decrypt_cache_u-alice_u-bob.json.unreadable-20261201T101010Z";
    const std::string lost = "decrypt_cache_u-alice_u-bob.json.unreadable-20261202T101010Z";
    LoopHarness h(alice([&](const fs::path& dir) {
        ASSERT_TRUE(q::crypto::save_decrypt_cache(cache_with("CT-old", "written last week"), dir, "u-alice", "u-bob"));
        fs::rename(dir / "decrypt_cache_u-alice_u-bob.json", dir / aside);
        ASSERT_TRUE(q::crypto::save_decrypt_cache(cache_with("CT-new", "written today"), dir, "u-alice", "u-bob"));
        const q::platform::MasterKey other{9};
        auto sealed = q::platform::seal(other, std::vector<std::uint8_t>{'{', '}'});
        std::string blob = "VKDP1";
        blob.append(sealed->begin(), sealed->end());
        write_raw(dir / lost, blob);
    }));
    ASSERT_TRUE(h.wait_for(has_session));
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return !fs::exists(h.data_dir() / aside); }));
    const auto cache = q::crypto::load_decrypt_cache(h.data_dir(), "u-alice", "u-bob");
    EXPECT_EQ(cache.get("m1", "CT-old"), "written last week");
    EXPECT_EQ(cache.get("m2", "CT-new"), "written today");
    EXPECT_TRUE(fs::exists(h.data_dir() / lost));
}

}  // namespace private_files
