// The log sink: stderr by default, a capture while a test holds one.
#include <cstdio>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "util/log.hpp"

namespace quorvane {
namespace {

TEST(Log, CapturesNestAndTheLatestWins) {
    log::Capture outer;
    log::line("[a] one");
    {
        log::Capture inner;
        log::line("[b] two");
        EXPECT_EQ(inner.text(), "[b] two\n");
    }
    // The inner capture is gone, so lines reach the outer one again; its text lacks the line sent
    // meanwhile.
    log::line("[a] three");
    EXPECT_EQ(outer.text(), "[a] one\n[a] three\n");
}

TEST(Log, WithoutACaptureLinesGoToStderr) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fflush(stderr);
    // Swapping descriptor 2 itself catches the line however the sink writes to stderr; the flush
    // above keeps earlier buffered text out of the file.
    const int saved = ::dup(2);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(::fileno(file), 2), 0);
    log::line("[t] to stderr");
    // Pushes any buffered text into the file before stderr is put back.
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::rewind(file);
    char buffer[64] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    EXPECT_EQ(std::string(buffer, n), "[t] to stderr\n");
}

}  // namespace
}  // namespace quorvane
