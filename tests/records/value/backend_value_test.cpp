/*
 * Pins the debug text of each kind of backend value and the ordering and lookup rules of its
 * objects. The account record tests rely on that text too, where error data is shown as a message.
 */
#include "records/value/backend_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quorvane::api;

// Whole floats keep ".0" so they differ from integers, and object keys print sorted, not as
// inserted.
TEST(BackendValue, DebugForm) {
    struct Case {
        BackendValue value;
        const char* text;
    } cases[] = {
        {BackendValue{}, "Null"},
        {BackendValue{std::int64_t{5}}, "Int64(5)"},
        {BackendValue{2.0}, "Float64(2.0)"},
        {BackendValue{-0.5}, "Float64(-0.5)"},
        {BackendValue{1e16}, "Float64(1e16)"},
        {BackendValue{1.5e-5}, "Float64(1.5e-5)"},
        {BackendValue{0.0}, "Float64(0.0)"},
        {BackendValue{std::nan("")}, "Float64(NaN)"},
        {BackendValue{true}, "Boolean(true)"},
        {BackendValue{"a\"b\\\n"}, "String(\"a\\\"b\\\\\\n\")"},
        {BackendValue{BackendBytes{1, 255}}, "Bytes([1, 255])"},
        {BackendValue{BackendArray{1, "x"}}, "Array([Int64(1), String(\"x\")])"},
        {BackendValue{BackendObject{{"b", 1}, {"a", "v"}}}, "Object({\"a\": String(\"v\"), \"b\": Int64(1)})"},
    };
    for (const auto& c : cases) EXPECT_EQ(debug_string(c.value), c.text);
}

TEST(BackendValue, ObjectKeysKeepByteOrderAndLookUpExactly) {
    BackendValue v{BackendObject{{"b", 1}, {"B", 2}, {"a.b", 3}}};
    std::string keys;
    for (const auto& [k, _] : *v.as_object()) keys += k + ",";
    // Uppercase sorts before lowercase by byte value, and "a.b" before "b".
    EXPECT_EQ(keys, "B,a.b,b,");
    ASSERT_NE(v.find("a.b"), nullptr);
    // A dot in a key is no path, so "a" finds nothing.
    EXPECT_EQ(v.find("a"), nullptr);
    EXPECT_EQ(BackendValue{"x"}.find("x"), nullptr);
}
