#pragma once
// A fresh temporary folder that stands in for the user's home for one test: the data folder,
// the key file and every XDG folder point into it, and no session bus is visible, so a test
// never reads or writes the real user's files or keyring.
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
