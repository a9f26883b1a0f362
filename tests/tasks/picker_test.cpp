// The image pickers: the dialog's answer, the size limits (checked before the file is read) and
// the MIME type from the file's name. Files are written to a real temporary folder.
#include <fstream>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include "tasks/picker_tasks.hpp"
#include "util/private_home.hpp"

#include "scripted_desktop.hpp"

#include <gtest/gtest.h>

namespace q = quorvane;
namespace fs = std::filesystem;
using Kind = q::PickedImage::Kind;

namespace {

fs::path write(const fs::path& dir, const std::string& name, std::size_t size) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << std::string(size, 'x');
    return p;
}

q::PickedImage run_pick(q::platform::DesktopHandle desktop, std::uint64_t limit) {
    boost::asio::io_context io;
    auto done = boost::asio::co_spawn(io, q::tasks::pick_image(std::move(desktop), limit), boost::asio::use_future);
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        io.restart();  // the wait on the answer is no work of the context's (docs/toolchain.md)
        io.run_one_for(std::chrono::milliseconds(20));
    }
    return done.get();
}

}  // namespace

TEST(Picker, LimitsAreInclusiveForEveryPicker) {
    TempDir home;
    const std::pair<const char*, std::uint64_t> limits[] = {{"avatar", q::tasks::kAvatarImageLimit},
                                                            {"icon", q::tasks::kServerIconLimit},
                                                            {"attachment", q::tasks::kAttachmentImageLimit}};
    for (const auto& [what, limit] : limits) {
        const auto at = q::tasks::read_picked_image(write(home.path(), "a.png", limit), limit);
        EXPECT_EQ(at.kind, Kind::Picked) << what;
        EXPECT_EQ(at.bytes.size(), limit) << what;
        const auto over = q::tasks::read_picked_image(write(home.path(), "b.png", limit + 1), limit);
        EXPECT_EQ(over.kind, Kind::TooLarge) << what;
        EXPECT_TRUE(over.bytes.empty()) << what;
    }
    EXPECT_EQ(q::tasks::kAvatarImageLimit, 2'097'152u);
    EXPECT_EQ(q::tasks::kAttachmentImageLimit, 5'242'880u);
    // A file that went away between the choice and the read is no choice.
    EXPECT_EQ(q::tasks::read_picked_image(home.path() / "gone.png", 10).kind, Kind::Cancelled);
}

TEST(Picker, MimeTypeFollowsTheName) {
    const std::pair<const char*, const char*> cases[] = {
        {"/x/photo.png", "image/png"}, {"/x/SHOT.PNG", "image/png"},  {"/x/odd..PNG", "image/png"},
        {"/x/a.png.jpg", "image/jpeg"}, {"/x/png", "image/jpeg"},     {"/x/.png", "image/png"},
        {"/x/a.jpeg", "image/jpeg"},    {"/x/dir/", "image/jpeg"},
    };
    for (const auto& [path, mime] : cases) EXPECT_EQ(q::tasks::picked_image_mime(path), mime) << path;
}

TEST(Picker, TheDialogsAnswer) {
    TempDir home;
    auto desktop = std::make_shared<q::testing::ScriptedDesktop>();
    desktop->choose(write(home.path(), "me.jpg", 3));
    auto picked = run_pick(desktop, 10);
    EXPECT_EQ(picked.kind, Kind::Picked);
    EXPECT_EQ(picked.mime, "image/jpeg");
    EXPECT_EQ(picked.bytes, (std::vector<std::uint8_t>{'x', 'x', 'x'}));
    EXPECT_EQ(desktop->last_filter()->name, "Images");

    desktop->choose(std::nullopt);
    EXPECT_EQ(run_pick(desktop, 10).kind, Kind::Cancelled);
    EXPECT_EQ(run_pick(nullptr, 10).kind, Kind::Cancelled);

    // A desktop that drops the answer uncalled ends the wait as no choice.
    struct Dropping : q::testing::ScriptedDesktop {
        void pick_file(q::platform::FileFilter, q::platform::FileAnswer) override {}
    };
    EXPECT_EQ(run_pick(std::make_shared<Dropping>(), 10).kind, Kind::Cancelled);
}
