/*
 * Opens the shared library at run time and fills a table of function pointers from the macro list
 * that also declares the table's members, so the two stay in step.
 */
#include "platform/secret_library.hpp"

#include <array>

#include "platform/loaded_library.hpp"
#include "util/log.hpp"

namespace quorvane::platform {
namespace {

// GIO's and GObject's functions come with libsecret, which depends on them.
constexpr std::array libraries = {"libsecret-1.so.0"};

#define QUORVANE_SECRET_SLOT(name) QUORVANE_FUNCTION_SLOT(SecretLibrary, name)
constexpr FunctionSlot<SecretLibrary> slots[] = {QUORVANE_SECRET_FUNCTIONS(QUORVANE_SECRET_SLOT)};
#undef QUORVANE_SECRET_SLOT

std::expected<SecretLibrary, std::string> load() {
    auto opened = open_libraries(libraries, "libsecret");
    auto library = opened ? fill_functions(*opened, slots, "libsecret")
                          : std::expected<SecretLibrary, std::string>(std::unexpected(opened.error()));
    if (!library) log::line("warning: the keyring cannot be asked: " + library.error());
    return library;
}

}  // namespace

const std::expected<SecretLibrary, std::string>& load_secret_library() {
    // A failure is kept like a success: the initialiser runs once, even with concurrent first
    // calls, so a failed load is not tried again in this process.
    static const std::expected<SecretLibrary, std::string> loaded = load();
    return loaded;
}

}  // namespace quorvane::platform
