/*
 * Runs the calls a program needs to swap its own file and start again against real files in a
 * TempDir. New bytes go into a private file, that file is moved over the target, and a detached
 * process is started. Each test builds its own folder and reads contents and mode bits back from
 * disk, so nothing passes from one test to the next.
 */
#include "platform/self_replace.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "util/private_home.hpp"

namespace platform = quorvane::platform;
namespace fs = std::filesystem;

namespace {

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> replace_bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The mask drops the file type bits but keeps setuid, setgid and sticky, so a stray special bit
// also fails the comparison.
unsigned replace_mode_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

}  // namespace

TEST(SelfReplace, PrivateFilesAreWrittenWholeAndNeverThroughALink) {
    TempDir dir;
    const auto file = dir.path() / "update";
    // The longer text goes first: if the second write did not truncate, "second" would be followed
    // by the tail of the old 21 bytes.
    ASSERT_TRUE(platform::write_private_file(file, replace_bytes("first version, longer")));
    ASSERT_TRUE(platform::write_private_file(file, replace_bytes("second")));
    EXPECT_EQ(read_text(file), "second");
    EXPECT_EQ(replace_mode_of(file), 0600u);

    const auto elsewhere = dir.path() / "elsewhere";
    std::ofstream(elsewhere) << "keep";
    const auto link = dir.path() / "link";
    fs::create_symlink(elsewhere, link);
    EXPECT_FALSE(platform::write_private_file(link, replace_bytes("x")));
    EXPECT_EQ(read_text(elsewhere), "keep");
    EXPECT_FALSE(platform::write_private_file(dir.path() / "missing" / "f", replace_bytes("x")));
}

TEST(SelfReplace, ReplacementTakesTheTargetsModeAndPlace) {
    TempDir dir;
    const auto target = dir.path() / "quorvane";
    const auto replacement = dir.path() / "quorvane.new";
    std::ofstream(target) << "old program";
    ::chmod(target.c_str(), 0751);
    ASSERT_TRUE(platform::write_private_file(replacement, replace_bytes("new program")));
    // The replacement starts out as 0600, so the 0751 found below can only have come from the
    // target.
    ASSERT_TRUE(platform::replace_keeping_mode(replacement, target));
    EXPECT_EQ(read_text(target), "new program");
    EXPECT_EQ(replace_mode_of(target), 0751u);
    EXPECT_FALSE(fs::exists(replacement));
    EXPECT_FALSE(platform::replace_keeping_mode(replacement, target));  // nothing left to move
}

TEST(SelfReplace, WhoMayReplaceAndTheRunningProgram) {
    TempDir dir;
    const auto program = dir.path() / "quorvane";
    std::ofstream(program) << "program";
    EXPECT_TRUE(platform::can_replace(program));
    EXPECT_FALSE(platform::can_replace(dir.path() / "missing" / "quorvane"));
    auto self = platform::executable_path();
    ASSERT_TRUE(self.has_value());
    EXPECT_EQ(*self, fs::read_symlink("/proc/self/exe"));
    if (::geteuid() != 0) {  // the superuser may write anywhere
        ::chmod(dir.path().c_str(), 0555);
        // Renaming over a file needs write permission on its folder, not on the file, which itself
        // stays writable here.
        EXPECT_FALSE(platform::can_replace(program));
        ::chmod(dir.path().c_str(), 0755);
    }
}

TEST(SelfReplace, DetachedStartRunsTheProgramWithItsArguments) {
    TempDir dir;
    const auto marker = dir.path() / "started";
    const auto script = dir.path() / "restart.sh";
    // The marker is written under another name and then moved, so the wait below cannot see it
    // half written.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$2\" > \"$3.tmp\" && mv \"$3.tmp\" \"$3\"\n";
    ::chmod(script.c_str(), 0700);
    // A blank, a dollar sign and a semicolon would be split or expanded if a shell came between.
    ASSERT_TRUE(platform::spawn_detached({script.string(), "a b", "$HOME;x", marker.string()}));
    // The program runs on its own; wait until its one file appears.
    while (!fs::exists(marker)) ::usleep(10'000);
    EXPECT_EQ(read_text(marker), "a b|$HOME;x");
    EXPECT_FALSE(platform::spawn_detached({(dir.path() / "missing").string()}));
}
