#pragma once
// A list of the state that the snapshots share as it is. Its rows live in one immutable block;
// every change makes a new block, so whoever holds the block knows the list unchanged by the
// block alone, without reading a row, however long the list is. A list put in again with the
// rows it holds keeps its block.
#include <initializer_list>
#include <memory>
#include <vector>

namespace quorvane {

template <class T>
class SharedList {
public:
    using Block = std::shared_ptr<const std::vector<T>>;

    SharedList() = default;
    SharedList(std::vector<T> rows) { assign(std::move(rows)); }  // NOLINT: a list is a vector
    SharedList(std::initializer_list<T> rows) : SharedList(std::vector<T>(rows)) {}
    SharedList& operator=(std::vector<T> rows) {
        assign(std::move(rows));
        return *this;
    }
    SharedList& operator=(std::initializer_list<T> rows) { return *this = std::vector<T>(rows); }

    //! Takes `rows` as the list; the same rows keep the block there is.
    void assign(std::vector<T> rows) {
        if (rows == *block_) return;
        block_ = rows.empty() ? empty_block() : std::make_shared<const std::vector<T>>(std::move(rows));
    }
    void clear() { block_ = empty_block(); }
    //! Adds one row (a new block with all the rows: for seldom edits).
    void push_back(T row) {
        std::vector<T> rows = *block_;
        rows.push_back(std::move(row));
        block_ = std::make_shared<const std::vector<T>>(std::move(rows));
    }
    //! Changes the rows through `change` on a copy; a change that changes nothing keeps the block.
    template <class Change>
    void edit(Change&& change) {
        std::vector<T> rows = *block_;
        change(rows);
        assign(std::move(rows));
    }

    const std::vector<T>& rows() const { return *block_; }
    operator const std::vector<T>&() const { return *block_; }  // NOLINT: read as the vector it is
    //! The block itself; never null (an empty list holds the one empty block).
    const Block& block() const { return block_; }

    auto begin() const { return block_->begin(); }
    auto end() const { return block_->end(); }
    std::size_t size() const { return block_->size(); }
    bool empty() const { return block_->empty(); }
    const T& operator[](std::size_t i) const { return (*block_)[i]; }
    const T& front() const { return block_->front(); }
    const T& back() const { return block_->back(); }

    friend bool operator==(const SharedList& a, const SharedList& b) { return a.block_ == b.block_ || *a.block_ == *b.block_; }
    friend bool operator==(const SharedList& a, const std::vector<T>& b) { return *a.block_ == b; }

    static const Block& empty_block() {
        static const Block empty = std::make_shared<const std::vector<T>>();
        return empty;
    }

private:
    Block block_ = empty_block();
};

}  // namespace quorvane
