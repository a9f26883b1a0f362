/*
 * Works out the per-user folders from environment variables, with the password database as a
 * second source for the home folder, and creates or tightens folders for their owner alone. The
 * path functions don't check that their result exists. The two folder functions at the end return
 * nothing, so a caller can't learn from them that a step failed.
 */
#include "platform/data_dir.hpp"

#include <cstdlib>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane::platform {

namespace {

std::optional<std::filesystem::path> env_path(const char* name, bool must_be_absolute) {
    const char* v = std::getenv(name);
    // A variable set to an empty string counts as unset, so the caller's fallback applies.
    if (v == nullptr || *v == '\0') return std::nullopt;
    std::filesystem::path p(v);
    if (must_be_absolute && !p.is_absolute()) return std::nullopt;
    return p;
}

std::optional<std::filesystem::path> home_dir() {
    if (auto home = env_path("HOME", true)) return home;
    // No HOME in the environment (a service start): the password database still knows it.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir == '/') {
        return std::filesystem::path(pw->pw_dir);
    }
    return std::nullopt;
}

// XDG: a relative value is invalid and must be ignored.
std::optional<std::filesystem::path> xdg_dir(const char* name, const char* fallback_under_home) {
    if (auto dir = env_path(name, true)) return dir;
    if (auto home = home_dir()) return *home / fallback_under_home;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data_dir() {
    // Unlike the XDG variables, a relative APPDATA is accepted.
    if (auto appdata = env_path("APPDATA", false)) return appdata;
    return xdg_dir("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path app_data_folder() {
    return roaming_app_data_dir().value_or(std::filesystem::path(".")) / "Quorvane";
}

std::optional<std::filesystem::path> local_data_home() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

void create_private_folders(const std::filesystem::path& dir) {
    if (dir.empty()) return;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) return;
    // mkdir makes one level only, so parents come first; the recursion ends at an existing folder
    // or an empty parent path.
    create_private_folders(dir.parent_path());
    ::mkdir(dir.c_str(), 0700);
}

void make_folder_private(const std::filesystem::path& dir) {
    struct stat st{};
    // lstat doesn't follow a link, so a link fails the directory test.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return;
    // Keeps only the owner's bits: 0750 becomes 0700, and 0500 is left alone.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) ::chmod(dir.c_str(), st.st_mode & S_IRWXU);
}

}  // namespace quorvane::platform
