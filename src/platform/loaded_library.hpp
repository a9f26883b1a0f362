#pragma once
// C libraries opened at their first use instead of linked, so that a start which never needs them
// never maps them: a table of their functions filled by name. What is opened is never closed, as
// the libraries' threads and types outlive any one caller.
#include <cstddef>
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

//! One member of a table of functions: its name and how to set it from the found address.
template <class Table>
struct FunctionSlot {
    const char* name;
    void (*set)(Table&, void*);
};

//! The table with every slot filled; the error names `what` and the first function missing.
template <class Table, std::size_t N>
std::expected<Table, std::string> fill_functions(const OpenedLibraries& opened, const FunctionSlot<Table> (&slots)[N],
                                                 std::string_view what) {
    Table table;
    for (const auto& slot : slots) {
        void* address = opened.find(slot.name);
        if (address == nullptr) return std::unexpected(std::string(what) + "'s libraries have no " + slot.name);
        slot.set(table, address);
    }
    return table;
}

}  // namespace quorvane::platform

//! The slot of `Table`'s member named after the function `name`, typed as the function is.
#define QUORVANE_FUNCTION_SLOT(Table, name) \
    ::quorvane::platform::FunctionSlot<Table>{#name, [](Table& t, void* a) { t.name = reinterpret_cast<decltype(t.name)>(a); }},
