// Setting the avatar against the loopback backend: the avatar endpoint's reply read for the
// picture's URL, and the fallback through the file upload when that endpoint fails.
#include "tasks/avatar_tasks.hpp"

#include <gtest/gtest.h>

#include <boost/asio/use_future.hpp>

#include "loopback_backend.hpp"
#include "net/client/avatar_upload.hpp"
#include "state/panel_lines.hpp"
#include "runtime/runtime.hpp"

namespace q = quorvane;
namespace fx = quorvane::fixtures;

namespace {

// Registers the user "u1" under the token the client also carries, so an upload that reaches the
// backend's own routes belongs to a known user. The constructor's body may use backend and client
// although they are declared further down, as members are initialised before it runs.
struct AvatarBackend {
    AvatarBackend() {
        backend.with_data([](fx::BackendData& d) { d.world.add_user("u1", "ann", "tok"); });
        q::client::set_session_token(*client, "tok");
    }
    // Uploads size bytes of filler and blocks the test's thread until the coroutine has finished
    // on the runtime. An exception thrown inside it comes out of get().
    std::expected<std::string, q::AvatarFailure> run(std::size_t size = 4, std::string mime = "image/png") {
        std::vector<std::uint8_t> bytes(size, 7);
        return q::runtime::asio::co_spawn(rt.executor(),
                                          q::tasks::set_avatar_image(client, std::move(bytes), std::move(mime)),
                                          q::runtime::asio::use_future)
            .get();
    }
    // Adds one for each POST whose target matches in full, so a POST to "/files" counts and a GET
    // of "/files/abc" does not. The count covers everything since the fixture was built.
    std::size_t posts_to(std::string_view target) const {
        std::size_t n = 0;
        for (const auto& r : backend.requests()) n += r.method == "POST" && r.target == target;
        return n;
    }
    std::string base() const { return backend.base_url(); }

    fx::LoopbackBackend backend;
    q::runtime::Runtime rt{2};
    q::client::ApiHandle client = std::make_shared<q::client::ApiClient>(rt.executor(), backend.base_url());
};

}  // namespace

TEST(AvatarUpload, DirectRepliesNameThePicture) {
    struct Case {
        fx::Json reply;
        std::string url;  // with "BASE" for the backend's base URL
    };
    // Each row is a reply shape that must yield a URL. A path is put behind the backend's base, an
    // absolute URL stays as it is, and a storage key k0 becomes /files/k0. In the second row
    // avatar_url is a number, so it is passed over and storageKey is used.
    const std::vector<Case> cases{
        {{{"url", "/files/abc"}}, "BASE/files/abc"},
        {{{"avatar_url", 5}, {"storageKey", "k0"}}, "BASE/files/k0"},
        {{{"user", {{"avatarImageUrl", "http://cdn.example/x.png"}}}}, "http://cdn.example/x.png"},
        {{{"avatar", "k1"}}, "BASE/files/k1"},
        {{{"avatar", {{"storageKey", "k2"}}}}, "BASE/files/k2"},
    };
    for (const auto& c : cases) {
        // A fresh backend for each row keeps the request counts and canned answers of one row out
        // of the next.
        AvatarBackend b;
        b.backend.answer("POST", "/users/me/avatar", fx::Reply::json(c.reply));
        const auto got = b.run();
        ASSERT_TRUE(got) << c.reply.dump() << ": " << got.error().failure.text;
        std::string expected = c.url;
        // The base URL is known once the backend exists, so the table cannot hold it:
        // "BASE/files/k0" loses its first four characters and gets the real base in front.
        if (expected.starts_with("BASE")) expected = b.base() + expected.substr(4);
        EXPECT_EQ(*got, expected) << c.reply.dump();
        EXPECT_EQ(b.posts_to("/files"), 0u);
        // One part named "avatar", typed by its file name, with the session's bearer token.
        for (const auto& r : b.backend.requests()) {
            if (r.target != "/users/me/avatar") continue;
            // The file name follows from run's default type, image/png. The match spans the line
            // break between the part's two headers, so it also pins their order.
            EXPECT_NE(r.body.find("name=\"avatar\"; filename=\"avatar.png\"\r\nContent-Type: image/png"),
                      std::string::npos);
            EXPECT_EQ(r.header("authorization"), "Bearer tok");
        }
    }
}

TEST(AvatarUpload, ABlankUrlIsAnErrorWithoutFallback) {
    AvatarBackend b;
    // Three spaces count as a reply that names no picture. The upload itself went through, so the
    // step is NoUrl and nothing is posted to /files.
    b.backend.answer("POST", "/users/me/avatar", fx::Reply::json({{"url", "   "}}));
    const auto blank = b.run();
    ASSERT_FALSE(blank);
    EXPECT_EQ(blank.error().step, q::AvatarFailure::Step::NoUrl);
    EXPECT_EQ(q::status::settings_failure_text({q::SettingsCause::AvatarFailed, {}, blank.error()}),
              "Server accepted the upload but returned no avatar URL");
    EXPECT_EQ(b.posts_to("/files"), 0u);
}

TEST(AvatarUpload, FallsBackToTheFileUpload) {
    AvatarBackend b;
    b.backend.answer("POST", "/users/me/avatar", fx::Reply::json({{"url", ""}}));
    const auto got = b.run(4, "image/jpeg");
    ASSERT_TRUE(got) << got.error().failure.text;
    std::string key;
    // No answer is set for /files, so the backend's own route stores the picture. The key is read
    // from the user's record, which shows that the upload was also made the user's avatar, and the
    // URL must be built from that same key.
    b.backend.with_data([&](fx::BackendData& d) { key = d.world.users["u1"].value("avatar_storage_key", ""); });
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(*got, b.base() + "/files/" + key);
    // The type image/jpeg has to give the extension .jpg.
    b.backend.with_data([&](fx::BackendData& d) { EXPECT_EQ(d.world.files[key].file_name, "avatar.jpg"); });
}

TEST(AvatarUpload, BothUploadsFailing) {
    AvatarBackend b;
    b.backend.answer("POST", "/users/me/avatar", fx::Reply::json({{"error", "down"}}, 500));
    b.backend.answer("POST", "/files", fx::Reply::json({{"error", "full"}}, 507));
    const auto both = b.run();
    ASSERT_FALSE(both);
    EXPECT_EQ(both.error().step, q::AvatarFailure::Step::BothUploads);
    // Two different statuses show which error lands where: failure holds the avatar endpoint's
    // 500, fallback the file upload's 507. The settings text then quotes both, "down" first and
    // "full" second.
    EXPECT_EQ(both.error().failure.status, 500u);
    EXPECT_EQ(both.error().fallback.status, 507u);
    EXPECT_EQ(q::status::settings_failure_text({q::SettingsCause::AvatarFailed, {}, both.error()}),
              "Avatar upload failed (down); file upload also failed: full");
}

// A backend that is not there fails both uploads on the network, which the line says once.
TEST(AvatarUpload, BothUploadsUnreached) {
    AvatarBackend b;
    b.client = std::make_shared<q::client::ApiClient>(b.rt.executor(), "http://127.0.0.1:9");
    // The constructor gave the token to the client that was just replaced, so the new one needs
    // its own.
    q::client::set_session_token(*b.client, "tok");
    const auto gone = b.run();
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().fallback.cause, q::client::Failure::Cause::Unreached);
    EXPECT_EQ(q::status::settings_failure_text({q::SettingsCause::AvatarFailed, {}, gone.error()}),
              "Could not upload the photo: Network error \u2014 check your connection and try again");
}

TEST(AvatarUpload, AboveEightMegabytesGoesStraightToTheFileUpload) {
    AvatarBackend b;
    b.backend.answer("POST", "/users/me/avatar", fx::Reply::json({{"url", "/files/direct"}}));
    // Exactly the limit still goes to the avatar endpoint; one byte more skips it. The counts add
    // up over both runs, so the avatar endpoint stays at 1 after the large picture while /files
    // goes from 0 to 1.
    ASSERT_TRUE(b.run(q::client::max_avatar_bytes));
    EXPECT_EQ(b.posts_to("/users/me/avatar"), 1u);
    const auto big = b.run(q::client::max_avatar_bytes + 1);
    ASSERT_TRUE(big) << big.error().failure.text;
    EXPECT_EQ(b.posts_to("/users/me/avatar"), 1u);
    EXPECT_EQ(b.posts_to("/files"), 1u);
}
