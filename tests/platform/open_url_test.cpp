/*
 * Checks which link targets count as openable, then what a launched opener really receives. The
 * first test is a plain table over the link check. The second puts a script named xdg-open first
 * on PATH, hands over two targets that must not reach it and one that must, and reads back the
 * script's log.
 */
#include "platform/open_url.hpp"

#include "util/env_guard.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace platform = quorvane::platform;
namespace fs = std::filesystem;

TEST(OpenUrl, OnlyWebLinksAreOpenable) {
    struct Case {
        // A view with its own length lets the last row hold a NUL: it spans 11 bytes, where a C
        // string would stop after 9.
        std::string_view target;
        bool openable;
    } cases[] = {
        {"https://example.com/a?b=1&c=2|d", true},
        {"http://example.com", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"hTtP://x", true},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"C:\\Windows\\system32\\cmd.exe", false},
        {"ozmira://join/abc", false},
        {"javascript:alert(1)", false},
        {"mailto:a@b.c", false},
        {"--help", false},
        {"-https://example.com", false},
        {" https://example.com", false},
        {"https:example.com", false},
        {"", false},
        {std::string_view("https://a\0b", 11), false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::is_openable_link(c.target), c.openable) << c.target;
}

// A stand-in xdg-open on PATH records the arguments it receives.
TEST(OpenUrl, PassesTheLinkAsOneArgumentWithoutAShell) {
    std::string pattern = (fs::temp_directory_path() / "quorvane-open-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path log = dir / "log";
    {
        std::ofstream script(dir / "xdg-open");
        // Logs the argument count and the first argument, so a link split at its space would show
        // a count above 1.
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> \"" << log.string() << "\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    EnvGuard path("PATH", (dir.string() + ":/usr/bin:/bin").c_str());

    platform::open_in_shell("file:///etc/passwd");
    platform::open_in_shell("--version");
    const std::string link = "https://example.com/a b?x=1&y=$(id);z|w";
    platform::open_in_shell(link);

    std::string recorded;
    // The script runs as another process, so the log is polled, for up to 3000 waits of 10 ms,
    // about 30 seconds.
    for (int i = 0; i < 3000 && recorded.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        recorded = text.str();
    }
    EXPECT_EQ(recorded, "1|" + link + "\n");
    fs::remove_all(dir);
}
