#pragma once
// A dispatcher's table against the expected table. The expected tables are written out by hand
// from each function list (failure columns by the request's role, required arguments and their
// message), never taken from the table under test, so a wrong row fails here.
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/dispatch/frame.hpp"

namespace quorvane::testing {

//! "module:function", as the tables name a row.
inline std::string row_name(const dispatch::Row& row) {
    return std::string(row.module) + ":" + std::string(row.function);
}

struct ExpectedRow {
    std::string name;  // "module:function"
    dispatch::OnFailure main;
    dispatch::OnFailure lookup = dispatch::OnFailure::NoRequest;
    std::vector<std::string> required = {};  // text arguments that must not be empty
    std::string missing = {};                // the answer when one is
    bool missing_as_error_text = false;      // that answer is an error text, not a message
};

//! Every row in order, each with the expected name, failure columns and argument checks.
inline void expect_rows_match(std::span<const dispatch::Row> rows, const std::vector<ExpectedRow>& expected) {
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        const auto& want = expected[i];
        const std::string name = row_name(row);
        SCOPED_TRACE(want.name);
        EXPECT_EQ(name, want.name);
        EXPECT_EQ(dispatch::name_of(row.main), dispatch::name_of(want.main)) << "main";
        EXPECT_EQ(dispatch::name_of(row.lookup), dispatch::name_of(want.lookup)) << "lookup";
        std::vector<std::string> required;
        for (auto key : row.requires_.texts)
            if (!key.empty()) required.emplace_back(key);
        EXPECT_EQ(required, want.required);
        EXPECT_EQ(std::string(row.requires_.message), want.missing);
        EXPECT_EQ(row.requires_.as_error_text, want.missing_as_error_text);
    }
}

}  // namespace quorvane::testing
