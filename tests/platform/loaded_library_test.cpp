// Libraries opened at their first use, and their functions found by name.
#include "platform/loaded_library.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace platform = quorvane::platform;

TEST(LoadedLibrary, FindsTheLibrarysFunctionsByNameAndNothingElse) {
    constexpr std::array files = {"libc.so.6"};
    const auto opened = platform::open_libraries(files, "C");
    ASSERT_TRUE(opened) << opened.error();
    // find gives back an untyped address. Taking the type from the declared strlen keeps the cast
    // in step with the header, and the call below runs through the pointer that was found.
    const auto strlen_of = reinterpret_cast<decltype(&::strlen)>(opened->find("strlen"));
    ASSERT_NE(strlen_of, nullptr);
    EXPECT_EQ(strlen_of("four"), 4u);
    EXPECT_EQ(opened->find("quorvane_no_such_function"), nullptr);
}

TEST(LoadedLibrary, ALibraryThatIsNotInstalledIsNamedInTheError) {
    // The test above opens the first name alone, so the second is what fails here: one absent
    // library fails the whole set.
    constexpr std::array files = {"libc.so.6", "libquorvane-not-installed.so.0"};
    const auto opened = platform::open_libraries(files, "Something");
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().starts_with("Something could not be loaded: ")) << opened.error();
    EXPECT_NE(opened.error().find("libquorvane-not-installed.so.0"), std::string::npos) << opened.error();
}
