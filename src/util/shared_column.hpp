#pragma once
// A column of values beside a long list (one value a row), held in immutable chunks that the
// snapshots share. A change to one value copies its chunk alone, so one change costs the same
// however long the list is, and whoever holds an older column finds what changed by comparing
// chunks before values.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace quorvane {

template <class T, std::size_t ChunkSize = 512>
class SharedColumn {
public:
    static constexpr std::size_t chunk_size = ChunkSize;
    using Chunk = std::shared_ptr<const std::vector<T>>;

    SharedColumn() = default;
    explicit SharedColumn(const std::vector<T>& values) : size_(values.size()) {
        chunks_.reserve((values.size() + chunk_size - 1) / chunk_size);
        for (std::size_t at = 0; at < values.size(); at += chunk_size) {
            const auto end = values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), at + chunk_size));
            chunks_.push_back(std::make_shared<const std::vector<T>>(values.begin() + static_cast<std::ptrdiff_t>(at), end));
        }
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](std::size_t i) const { return (*chunks_[i / chunk_size])[i % chunk_size]; }

    //! Sets the value at `i` (below `size()`); an equal value keeps the chunk.
    void set(std::size_t i, T value) {
        Chunk& chunk = chunks_[i / chunk_size];
        if ((*chunk)[i % chunk_size] == value) return;
        auto copy = std::make_shared<std::vector<T>>(*chunk);
        (*copy)[i % chunk_size] = std::move(value);
        chunk = std::move(copy);
    }

    //! Calls `changed(i)` for every place whose value differs from `before`'s, reading only the
    //! chunks that are not shared with it; every place when the sizes differ.
    template <class Changed>
    void each_change_since(const SharedColumn& before, Changed&& changed) const {
        if (before.size_ != size_) {
            for (std::size_t i = 0; i < size_; ++i) changed(i);
            return;
        }
        for (std::size_t c = 0; c < chunks_.size(); ++c) {
            if (chunks_[c] == before.chunks_[c]) continue;
            const auto& now = *chunks_[c];
            const auto& then = *before.chunks_[c];
            for (std::size_t j = 0; j < now.size(); ++j)
                if (!(now[j] == then[j])) changed(c * chunk_size + j);
        }
    }

    //! The same chunks: nothing changed, told without reading a value.
    bool same_as(const SharedColumn& other) const { return size_ == other.size_ && chunks_ == other.chunks_; }

private:
    std::vector<Chunk> chunks_;
    std::size_t size_ = 0;
};

}  // namespace quorvane
