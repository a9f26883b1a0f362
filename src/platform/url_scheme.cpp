#include "platform/url_scheme.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data_dir.hpp"
#include "platform/process.hpp"

namespace quorvane::platform {

namespace {

// An Exec argument: quoted, with the characters the desktop entry format reserves escaped,
// then the escape level of the entry's string values on top; "%" is doubled so no path can
// smuggle in a field code.
std::string exec_argument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (char c : quoted) {
        if (c == '\\') value += '\\';
        value += c;
    }
    return value;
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

std::expected<pid_t, std::string> start_url_scheme_registration(const std::filesystem::path& executable) {
    const std::string entry = url_scheme_desktop_entry(executable);
    // Line breaks in the path would end the Exec line and start keys of their own.
    if (executable.string().find_first_of("\n\r") != std::string::npos) {
        return std::unexpected(std::string("the program path holds a line break"));
    }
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
    return spawn_program({"xdg-mime", "default", std::string(url_scheme_desktop_file), "x-scheme-handler/ozmira"});
}

}  // namespace quorvane::platform
