#pragma once
// The version NEWS names as its newest, read from NEWS itself (QUORVANE_NEWS, its path) the way
// a reader takes it: the first line of three dotted numbers and a date in brackets. Empty when
// there is none.
#include <fstream>
#include <regex>
#include <string>

inline std::string news_version() {
    std::ifstream in(QUORVANE_NEWS);
    const std::regex heading(R"(([0-9]+\.[0-9]+\.[0-9]+) \([0-9]{4}-[0-9]{2}-[0-9]{2}\))");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, m, heading)) return m[1];
    return {};
}
