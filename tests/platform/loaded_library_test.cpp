// Tables of functions filled from libraries opened at their first use.
#include "platform/loaded_library.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace platform = quorvane::platform;

namespace {

struct StringFunctions {
    decltype(&::strlen) strlen = nullptr;
};
constexpr platform::FunctionSlot<StringFunctions> string_slots[] = {QUORVANE_FUNCTION_SLOT(StringFunctions, strlen)};
constexpr platform::FunctionSlot<StringFunctions> with_a_missing_slot[] = {
    QUORVANE_FUNCTION_SLOT(StringFunctions, strlen){"quorvane_no_such_function", [](StringFunctions&, void*) {}}};

}  // namespace

TEST(LoadedLibrary, FillsTheTableWithTheLibrarysFunctionsAndNamesWhatIsMissing) {
    constexpr std::array files = {"libc.so.6"};
    const auto opened = platform::open_libraries(files, "C");
    ASSERT_TRUE(opened) << opened.error();
    const auto table = platform::fill_functions(*opened, string_slots, "C");
    ASSERT_TRUE(table) << table.error();
    EXPECT_EQ(table->strlen("four"), 4u);

    const auto partial = platform::fill_functions(*opened, with_a_missing_slot, "C");
    ASSERT_FALSE(partial);
    EXPECT_EQ(partial.error(), "C's libraries have no quorvane_no_such_function");
}

TEST(LoadedLibrary, ALibraryThatIsNotInstalledIsNamedInTheError) {
    constexpr std::array files = {"libc.so.6", "libquorvane-not-installed.so.0"};
    const auto opened = platform::open_libraries(files, "Something");
    ASSERT_FALSE(opened);
    EXPECT_TRUE(opened.error().starts_with("Something could not be loaded: ")) << opened.error();
    EXPECT_NE(opened.error().find("libquorvane-not-installed.so.0"), std::string::npos) << opened.error();
}
