#pragma once
// A fresh temporary folder that stands in for the user's home for one test: the data folder,
// the key file and every XDG folder point into it, and no session bus is visible, so a test
// never reads or writes the real user's files or keyring. Beside it, a runtime folder of the
// test's own and a desktop with nothing of the system's.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "util/env_guard.hpp"

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorvane-test-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

class PrivateHome {
public:
    PrivateHome() {
        const auto h = dir_.path().string();
        set("HOME", h);
        set("XDG_CONFIG_HOME", h + "/config");
        set("XDG_DATA_HOME", h + "/data");
        guards_.push_back(std::make_unique<EnvGuard>("APPDATA", nullptr));
        guards_.push_back(std::make_unique<EnvGuard>("DBUS_SESSION_BUS_ADDRESS", nullptr));
        guards_.push_back(std::make_unique<EnvGuard>("XDG_RUNTIME_DIR", nullptr));
    }
    const std::filesystem::path& path() const { return dir_.path(); }
    //! The data folder the client uses under this home.
    std::filesystem::path data_dir() const { return dir_.path() / "config" / "Quorvane"; }

private:
    void set(const char* name, const std::string& value) {
        guards_.push_back(std::make_unique<EnvGuard>(name, value.c_str()));
    }
    TempDir dir_;
    std::vector<std::unique_ptr<EnvGuard>> guards_;
};

//! Makes `home`/run, where a program started in `home` keeps its single-instance socket: owner
//! only, as the desktop makes a runtime folder. Gives its path.
inline std::filesystem::path make_runtime_folder(const std::filesystem::path& home) {
    const auto run = home / "run";
    std::filesystem::create_directories(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return run;
}

//! A runtime folder of the test's own under `home`, named by XDG_RUNTIME_DIR while it lives.
class PrivateRuntime {
public:
    explicit PrivateRuntime(const std::filesystem::path& home) : path_(make_runtime_folder(home)) {}
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    EnvGuard guard_{"XDG_RUNTIME_DIR", path_.c_str()};
};

//! No handler or application of the system's and no known desktop while it lives: xdg-mime and
//! xdg-open read only the home's own files and take their generic road, as on a bare X session.
class BareDesktop {
public:
    explicit BareDesktop(const std::filesystem::path& home) : empty_(made(home / "empty")) {}

private:
    static std::filesystem::path made(std::filesystem::path folder) {
        std::filesystem::create_directories(folder);
        return folder;
    }
    std::filesystem::path empty_;
    EnvGuard data_dirs_{"XDG_DATA_DIRS", empty_.c_str()};
    EnvGuard config_dirs_{"XDG_CONFIG_DIRS", empty_.c_str()};
    EnvGuard desktop_{"XDG_CURRENT_DESKTOP", nullptr};
    EnvGuard session_{"DESKTOP_SESSION", nullptr};
    EnvGuard kde_{"KDE_FULL_SESSION", nullptr};
};
