#pragma once
// Runs one test under a locale that writes decimals with a comma, as a German desktop does (Qt
// sets the process locale from the environment), and restores the "C" locale afterwards.
#include <clocale>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

class CommaLocale {
public:
    CommaLocale() {
        // scripts/install-deps installs locales-all, which brings this locale.
        active_ = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 1.5);
        active_ = active_ && std::string(probe) == "1,5";
    }
    ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    //! Whether the comma locale is in force; a test asserts it, so a missing locale fails loudly.
    bool active() const { return active_; }

private:
    bool active_ = false;
};
