#pragma once
// Whole files written and read byte for byte, for tests that prepare or inspect a data folder
// without going through the stores under test.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

inline void write_raw(const std::filesystem::path& p, std::string_view content) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

inline std::string read_raw(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
