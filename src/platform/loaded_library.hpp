#pragma once
// C libraries opened at their first use instead of linked, so that a start which never needs them
// never maps them; their functions are found by name. What is opened is never closed, as
// the libraries' threads and types outlive any one caller.
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::platform {

//! Libraries opened together; a function is looked for in each in turn, with its dependencies.
struct OpenedLibraries {
    std::vector<void*> handles;
    //! The function of that name; null when none of the libraries has it.
    void* find(const char* name) const;
};

//! Opens every file (sonames, looked up as the dynamic linker does). The error names `what` and
//! says why a file could not be opened.
std::expected<OpenedLibraries, std::string> open_libraries(std::span<const char* const> files, std::string_view what);

}  // namespace quorvane::platform
