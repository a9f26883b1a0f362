// The file upload helper: its checks before sending, the multipart body (the avatar's too) and the reply forms.
#include <gtest/gtest.h>

#include "net/backend_harness.hpp"
#include "net/client/avatar_upload.hpp"
#include "net/client/upload.hpp"
#include "util/comma_locale.hpp"

namespace quorvane::testing {
namespace {

using fixtures::Reply;

// Copied by hand in the order the refusals list it, so a change to the accepted types has to be
// made here too.
const std::string allowed = "png, jpg, jpeg, gif, webp, mp3, mp4, webm, pdf, txt";

class Upload : public BackendHarness {
protected:
    // Runs the upload to its end and reduces a failure to its text, so that the tables below can
    // compare a key or a text in one step.
    std::expected<std::string, std::string> upload(std::vector<std::uint8_t> bytes, std::string name) {
        auto uploaded = run(client::upload_file(std::move(bytes), std::move(name), api));
        if (!uploaded) return std::unexpected(std::move(uploaded.error().text));
        return std::move(*uploaded);
    }

    // Copies the file out inside the callback, so nothing refers to the backend's data once
    // `with_data` has returned.
    fixtures::StoredFile stored(const std::string& key) {
        fixtures::StoredFile file;
        backend.with_data([&](fixtures::BackendData& d) { file = d.world.files.at(key); });
        return file;
    }
};

// The size in the refusal is a fixed text: a point on every desktop, whatever its locale.
TEST_F(Upload, TheSizeInARefusalIgnoresTheLocale) {
    CommaLocale comma;
    // Without the locale the checks below would pass without proving anything, so the test stops
    // here. German writes a decimal comma, and a text that followed the locale would say "30,0
    // MB".
    ASSERT_TRUE(comma.active()) << "the de_DE.UTF-8 locale is missing (scripts/install-deps)";
    // A MB here is 1024 * 1024 bytes: 31457280 / 1048576 is exactly 30.0, and 27000000 / 1048576
    // is about 25.75 and prints as 25.7.
    EXPECT_EQ(client::upload_refusal(31'457'280, "big.png"),
              "File is too large (30.0 MB) \u2014 the maximum upload size is 25 MB");
    EXPECT_EQ(client::upload_refusal(27'000'000, "big.png"),
              "File is too large (25.7 MB) \u2014 the maximum upload size is 25 MB");
}

TEST_F(Upload, RefusalsComeBeforeAnyRequest) {
    // 26214401 is one byte over the limit, so it is refused although it prints as 25.0 MB.
    // "big.gz" breaks both rules and gets the size text, so size is checked first. The type is
    // what follows the last dot, in lower case. A name without a dot counts as its own type, which
    // is how README becomes ".readme".
    const std::vector<std::tuple<std::size_t, std::string, std::string>> cases = {
        {26'214'401, "big.png", "File is too large (25.0 MB) \u2014 the maximum upload size is 25 MB"},
        {31'457'280, "big.gz", "File is too large (30.0 MB) \u2014 the maximum upload size is 25 MB"},
        {3, "archive.tar.gz", "Unsupported file type \".gz\" \u2014 allowed: " + allowed},
        {3, "README", "Unsupported file type \".readme\" \u2014 allowed: " + allowed},
        {3, "photo.", "Unsupported file type \".\" \u2014 allowed: " + allowed},
        {3, "photo.PNG.exe", "Unsupported file type \".exe\" \u2014 allowed: " + allowed},
    };
    for (const auto& [size, name, text] : cases) {
        EXPECT_EQ(upload(std::vector<std::uint8_t>(size, 'x'), name), std::unexpected(text)) << name;
    }
    // Checked once after the whole table: not one of the rows may have sent anything.
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(Upload, LargestFileIsSentWhole) {
    std::vector<std::uint8_t> bytes(client::max_upload_bytes);
    // The cast keeps the low byte, and steps of 7 pass through all 256 values before repeating.
    // Zero bytes, line breaks and dashes therefore all occur in the file.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    // Copied before the upload, which takes `bytes` by move.
    const std::string expected(bytes.begin(), bytes.end());
    auto key = upload(std::move(bytes), "big.webm");
    ASSERT_TRUE(key) << key.error();
    const auto file = stored(*key);
    EXPECT_EQ(file.bytes.size(), client::max_upload_bytes);
    // Compared inside `EXPECT_TRUE` so that a mismatch does not print two strings of 25 MB.
    EXPECT_TRUE(file.bytes == expected);
}

TEST_F(Upload, PartCarriesNameAndContentType) {
    // The four image types get their own content type, whatever the case of the extension, and the
    // other files go as application/octet-stream. In the name only the quote and the line break
    // are escaped. The bytes of é go out raw, unlike in a path.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"Photo.PNG", "Photo.PNG", "image/png"},
        {"a.jpeg", "a.jpeg", "image/jpeg"},
        {"notes.txt", "notes.txt", "application/octet-stream"},
        {"clip.mp4", "clip.mp4", "application/octet-stream"},
        {"say \"hi\"\r\n.gif", "say %22hi%22%0D%0A.gif", "image/gif"},  // cannot break out of the header
        {"caf\xC3\xA9.webp", "caf\xC3\xA9.webp", "image/webp"},
    };
    for (const auto& [name, sent_name, type] : cases) {
        // The content ends in a line break and two dashes, just as a boundary line begins. It has
        // to come back whole.
        auto key = upload({'d', 'a', 't', 'a', '\r', '\n', '-', '-'}, name);
        ASSERT_TRUE(key) << name << ": " << key.error();
        const auto file = stored(*key);
        EXPECT_EQ(file.file_name, sent_name);
        EXPECT_EQ(file.content_type, type);
        EXPECT_EQ(file.bytes, std::string("data\r\n--"));
    }
}

TEST_F(Upload, RequestIsOneMultipartPostWithTheToken) {
    client::set_session_token(*api, "tok");
    ASSERT_TRUE(upload({'x'}, "a.png"));
    const auto req = backend.requests().at(0);
    EXPECT_EQ(req.method, "POST");
    EXPECT_EQ(req.target, "/files");
    EXPECT_EQ(req.header("authorization"), "Bearer tok");
    const std::string type = req.header("content-type").value_or("");
    ASSERT_TRUE(type.starts_with("multipart/form-data; boundary=")) << type;
    // The boundary is read from the header and not fixed here. The body must use the same one,
    // with two dashes before it and, at the end, two more after it.
    const std::string boundary = type.substr(type.find('=') + 1);
    // The whole body is compared, so an extra part, header or line break fails the test.
    EXPECT_EQ(req.body, "--" + boundary +
                            "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.png\"\r\n"
                            "Content-Type: image/png\r\n\r\nx\r\n--" +
                            boundary + "--\r\n");
}

// The avatar's post builds its part the same way: its file name cannot break out of the header either.
TEST_F(Upload, AvatarFileNameIsEscapedLikeAnUpload) {
    backend.answer("POST", "/users/me/avatar", Reply::json({{"url", "/files/a"}}));
    auto url = run(client::upload_avatar(api, {'x'}, "say \"hi\"\r\n.png"));
    ASSERT_TRUE(url) << url.error();
    const auto req = backend.requests().at(0);
    EXPECT_EQ(req.target, "/users/me/avatar");
    // Only the part's header is looked for. The field is named `avatar` here, where a file upload
    // uses `file`.
    EXPECT_NE(req.body.find("name=\"avatar\"; filename=\"say %22hi%22%0D%0A.png\"\r\nContent-Type: image/png\r\n"),
              std::string::npos)
        << req.body;
}

TEST_F(Upload, ReplyForms) {
    // A key counts only if it is a string that is not empty. JSON of any other shape gives the one
    // "missing file key" text, while a refusal by the server reads as it does for other requests.
    const std::vector<std::pair<Reply, std::expected<std::string, std::string>>> cases = {
        {Reply::json({{"key", "k9"}}), "k9"},
        {Reply::json({{"key", ""}}), std::unexpected("bad json: missing file key")},
        {Reply::json({{"id", "k9"}}), std::unexpected("bad json: missing file key")},
        {Reply::json({{"key", 9}}), std::unexpected("bad json: missing file key")},
        {Reply::json({"k9"}), std::unexpected("bad json: missing file key")},
        {Reply::json({{"error", "Too big"}}, 413), std::unexpected("413: Too big")},
        {Reply::text(500, ""), std::unexpected("500: request failed")},
    };
    for (const auto& [reply, expected] : cases) {
        backend.answer("POST", "/files", reply);
        EXPECT_EQ(upload({'x'}, "a.pdf"), expected) << reply.body;
    }
    // An empty 200 is null to the plain request helper, but an upload needs a key, so here it is a
    // failure. Its text is not the one for a missing key, which the last check pins down.
    backend.answer("POST", "/files", Reply::text(200, ""));
    auto empty = upload({'x'}, "a.pdf");
    ASSERT_FALSE(empty);
    EXPECT_TRUE(empty.error().starts_with("bad json: ")) << empty.error();
    EXPECT_NE(empty.error(), "bad json: missing file key");
}

}  // namespace
}  // namespace quorvane::testing
