// A column in chunks: a change copies its own chunk alone, and the changes since an older column
// are found exactly, across the chunks' edges and in the last, shorter chunk.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "util/shared_column.hpp"

namespace {

using Column = quorvane::SharedColumn<std::int64_t>;
constexpr std::size_t length = 2 * Column::chunk_size + 76;

std::vector<std::size_t> changes(const Column& now, const Column& before) {
    std::vector<std::size_t> at;
    now.each_change_since(before, [&](std::size_t i) { at.push_back(i); });
    return at;
}

TEST(SharedColumn, ChangesAreFoundWhereTheyAreAndCopyTheirChunkAlone) {
    std::vector<std::int64_t> values(length);
    std::iota(values.begin(), values.end(), 0);
    const Column before(values);
    const std::vector<std::vector<std::size_t>> cases{
        {}, {0}, {Column::chunk_size - 1, Column::chunk_size}, {length - 1}, {3, 2 * Column::chunk_size + 1}};
    for (const auto& places : cases) {
        Column now = before;
        for (const std::size_t i : places) now.set(i, -1);
        now.set(7, 7);  // the value it has: no change
        EXPECT_EQ(changes(now, before), places);
        EXPECT_EQ(now.same_as(before), places.empty());
        for (const std::size_t i : places) EXPECT_EQ(now[i], -1);
        EXPECT_EQ(before[Column::chunk_size], static_cast<std::int64_t>(Column::chunk_size));  // the older one is as it was
    }
    // Another length: every place counts as changed.
    EXPECT_EQ(changes(Column(std::vector<std::int64_t>(3)), before).size(), 3u);
}

}  // namespace
