#include "platform/openssl_library.hpp"

#include <array>

#include "platform/loaded_library.hpp"
#include "platform/openssl_table.hpp"

namespace quorvane::platform {
namespace {

// Found as the dynamic linker finds them: a process that has either mapped already (GStreamer's
// DTLS plugin links both) shares that copy.
constexpr std::array libraries = {"libcrypto.so.3", "libssl.so.3"};

#define QUORVANE_OPENSSL_SLOT(count, result, name, ...) QUORVANE_FUNCTION_SLOT(OpenSslFunctions, name)
constexpr FunctionSlot<OpenSslFunctions> slots[] = {QUORVANE_OPENSSL_FUNCTIONS(QUORVANE_OPENSSL_SLOT)};
#undef QUORVANE_OPENSSL_SLOT

std::expected<OpenSslFunctions, std::string> load() {
    auto opened = open_libraries(libraries, "OpenSSL");
    if (!opened) return std::unexpected(opened.error());
    return fill_functions(*opened, slots, "OpenSSL");
}

const std::expected<OpenSslFunctions, std::string>& loaded() {
    // Never destroyed: static and thread-local destructors call OpenSSL to the end of the process.
    static const auto* table = new std::expected<OpenSslFunctions, std::string>(load());
    return *table;
}

}  // namespace

const OpenSslFunctions* openssl_functions() {
    const auto& table = loaded();
    return table ? &*table : nullptr;
}

std::expected<void, std::string> load_openssl() {
    const auto& table = loaded();
    if (!table) return std::unexpected(table.error());
    return {};
}

}  // namespace quorvane::platform
