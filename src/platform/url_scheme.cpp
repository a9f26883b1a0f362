#include "platform/url_scheme.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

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

std::filesystem::path build_copy_entry(const std::filesystem::path& data_home) {
    return data_home / "applications" / url_scheme_desktop_file;
}

std::expected<void, std::string> write_entry(const std::filesystem::path& executable) {
    const std::string entry = url_scheme_desktop_entry(executable);
    const auto data_home = local_data_home();
    if (!data_home) return std::unexpected(std::string("no home folder"));
    const auto file = build_copy_entry(*data_home);
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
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

// The folders desktop entries are looked up in, the user's first: $XDG_DATA_HOME, then each
// absolute folder of $XDG_DATA_DIRS (by default /usr/local/share and /usr/share).
std::vector<std::filesystem::path> data_folders() {
    std::vector<std::filesystem::path> folders;
    if (auto home = local_data_home()) folders.push_back(std::move(*home));
    const char* listed = std::getenv("XDG_DATA_DIRS");
    std::string_view dirs = listed != nullptr && *listed != '\0' ? listed : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        if (!dir.empty() && dir.front() == '/') folders.emplace_back(dir);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return folders;
}

std::expected<std::string, std::string> current_handler() {
    auto current = program_output({"xdg-mime", "query", "default", std::string(url_scheme_mime_type)});
    if (!current) return std::unexpected(std::move(current.error()));
    return trimmed(std::move(*current));
}

// Takes back what a build tree's copy registered: its entry goes, and where it was the default
// the installed entry becomes it (the user took Quorvane, not that build). xdg-mime names no
// default whose program is gone, so none named counts as the build copy's too. Nothing runs when
// no such entry was written.
std::expected<void, std::string> withdraw_build_copy() {
    const auto data_home = local_data_home();
    std::error_code ec;
    if (!data_home || !std::filesystem::exists(build_copy_entry(*data_home), ec)) return {};
    auto handler = current_handler();
    if (!handler) return std::unexpected(std::move(handler.error()));
    if (handler->empty() || *handler == url_scheme_desktop_file) {
        auto made_default = program_output(
            {"xdg-mime", "default", std::string(installed_desktop_file), std::string(url_scheme_mime_type)});
        if (!made_default) return std::unexpected(std::move(made_default.error()));
    }
    if (!std::filesystem::remove(build_copy_entry(*data_home), ec) && ec) {
        return std::unexpected("cannot remove " + build_copy_entry(*data_home).string() + ": " + ec.message());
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

bool installed_entry_found() {
    std::error_code ec;
    for (const auto& folder : data_folders())
        if (std::filesystem::is_regular_file(folder / "applications" / installed_desktop_file, ec)) return true;
    return false;
}

std::expected<UrlSchemeRegistration, std::string> register_url_scheme(const std::filesystem::path& executable) {
    if (installed_with_desktop_entry(executable) || installed_entry_found()) {
        if (auto withdrawn = withdraw_build_copy(); !withdrawn) return std::unexpected(std::move(withdrawn.error()));
        return UrlSchemeRegistration::Installed;
    }
    // Line breaks in the path would end the Exec line and start keys of their own.
    if (executable.string().find_first_of("\n\r") != std::string::npos) {
        return std::unexpected(std::string("the program path holds a line break"));
    }
    auto current = current_handler();
    if (!current) return std::unexpected(std::move(current.error()));
    const std::string handler = std::move(*current);
    if (!handler.empty() && handler != url_scheme_desktop_file) return UrlSchemeRegistration::OtherHandler;
    if (auto written = write_entry(executable); !written) return std::unexpected(std::move(written.error()));
    if (handler == url_scheme_desktop_file) return UrlSchemeRegistration::Registered;
    auto made_default = program_output(
        {"xdg-mime", "default", std::string(url_scheme_desktop_file), std::string(url_scheme_mime_type)});
    if (!made_default) return std::unexpected(std::move(made_default.error()));
    return UrlSchemeRegistration::Registered;
}

}  // namespace quorvane::platform
