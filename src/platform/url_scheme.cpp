#include "platform/url_scheme.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_dir.hpp"
#include "platform/process.hpp"

namespace quorvane::platform {

namespace {

// The characters that make an Exec argument need quotes.
constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";

// An Exec argument: as it stands when nothing in it is reserved (Debian's xdg-open outside a
// known desktop takes the Exec line's first word as the program, quotes and all), else quoted
// with the characters the desktop entry format reserves escaped, then the escape level of the
// entry's string values on top. "%" is doubled either way, so no path smuggles in a field code.
std::string exec_argument(const std::string& path) {
    const bool plain = path.find_first_of(reserved) == std::string::npos;
    std::string quoted = plain ? "" : "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    if (!plain) quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
}

std::string trimmed(std::string text) {
    const auto end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    const auto begin = text.find_first_not_of(" \t\r\n");
    text.erase(0, begin == std::string::npos ? text.size() : begin);
    return text;
}

std::expected<void, std::string> write_entry(const std::filesystem::path& executable) {
    const std::string entry = url_scheme_desktop_entry(executable);
    const auto data_home = local_data_home();
    if (!data_home) return std::unexpected(std::string("no home folder"));
    const auto dir = *data_home / "applications";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const auto file = dir / url_scheme_desktop_file;
    const auto tmp = file.string() + ".tmp";
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()).message());
    const bool written = ::write(fd, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
    ::close(fd);
    if (!written || ::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return std::unexpected(std::string("cannot write ") + file.string());
    }
    return {};
}

}  // namespace

std::string url_scheme_desktop_entry(const std::filesystem::path& executable) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorvane\n"
           "NoDisplay=true\n"
           "Exec=" + exec_argument(executable.string()) + " %u\n"
           "MimeType=x-scheme-handler/ozmira;\n";
}

bool installed_with_desktop_entry(const std::filesystem::path& executable) {
    std::error_code ec;
    const auto entry = executable.parent_path().parent_path() / "share" / "applications" / installed_desktop_file;
    return std::filesystem::is_regular_file(entry, ec);
}

std::expected<UrlSchemeRegistration, std::string> register_url_scheme(const std::filesystem::path& executable) {
    if (installed_with_desktop_entry(executable)) return UrlSchemeRegistration::Installed;
    // Line breaks in the path would end the Exec line and start keys of their own.
    if (executable.string().find_first_of("\n\r") != std::string::npos) {
        return std::unexpected(std::string("the program path holds a line break"));
    }
    auto current = program_output({"xdg-mime", "query", "default", std::string(url_scheme_mime_type)});
    if (!current) return std::unexpected(std::move(current.error()));
    const std::string handler = trimmed(std::move(*current));
    if (!handler.empty() && handler != url_scheme_desktop_file) return UrlSchemeRegistration::OtherHandler;
    if (auto written = write_entry(executable); !written) return std::unexpected(std::move(written.error()));
    if (handler == url_scheme_desktop_file) return UrlSchemeRegistration::Registered;
    auto made_default = program_output(
        {"xdg-mime", "default", std::string(url_scheme_desktop_file), std::string(url_scheme_mime_type)});
    if (!made_default) return std::unexpected(std::move(made_default.error()));
    return UrlSchemeRegistration::Registered;
}

}  // namespace quorvane::platform
