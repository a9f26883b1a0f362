#pragma once
// The walk that brings a list model's rows to a new list by row key, shared by the models: rows
// whose key is gone leave first (from the end, each run at once, so earlier indexes stay valid);
// then, top to bottom, a row stays where it is, comes up from further down, or a run of new rows
// goes in at once (a first list of thousands is one insertion, not one per row).
#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace quorvane::ui {

//! For a new list as long as the rows shown: the rows that differ (`same` false) when each of them
//! keeps its key (`same_key`), so that only those change in place; nothing when a key differs.
template <class Row, class Same, class SameKey>
std::optional<std::vector<std::size_t>> changed_in_place(const std::vector<Row>& rows, const std::vector<Row>& next,
                                                         Same&& same, SameKey&& same_key) {
    if (next.size() != rows.size()) return std::nullopt;
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < next.size(); ++i) {
        if (same(rows[i], next[i])) continue;
        if (!same_key(rows[i], next[i])) return std::nullopt;
        changed.push_back(i);
    }
    return changed;
}

//! Walks rows with `keys` (each key once) to the rows of `next_keys`. The model makes each step
//! and tells its views: `remove(first, last)` takes rows first..last out, `move(from, to)` moves
//! row `from` up to `to`, `insert(first, end)` puts the new rows first..end-1 in at `first`, and
//! `keep(i)` says that row `i` now stands for the new row `i` (whose content may differ). `Set`
//! holds keys: `insert` and `contains`.
template <class Set, class Key, class Remove, class Move, class Insert, class Keep>
void walk_by_keys(std::vector<Key> keys, const std::vector<Key>& next_keys, Remove&& remove, Move&& move,
                  Insert&& insert, Keep&& keep) {
    Set wanted;
    for (const auto& k : next_keys) wanted.insert(k);
    for (std::size_t i = keys.size(); i > 0;) {
        if (wanted.contains(keys[i - 1])) {
            --i;
            continue;
        }
        std::size_t first = i - 1;
        while (first > 0 && !wanted.contains(keys[first - 1])) --first;
        remove(first, i - 1);
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(first), keys.begin() + static_cast<std::ptrdiff_t>(i));
        i = first;
    }

    Set present;
    for (const auto& k : keys) present.insert(k);
    for (std::size_t i = 0; i < next_keys.size(); ++i) {
        if (i < keys.size() && keys[i] == next_keys[i]) {
            keep(i);
            continue;
        }
        if (present.contains(next_keys[i])) {
            // Shown further down: up to here, then its content brought up to date.
            std::size_t from = i + 1;
            while (keys[from] != next_keys[i]) ++from;
            move(from, i);
            std::rotate(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(from),
                        keys.begin() + static_cast<std::ptrdiff_t>(from) + 1);
            keep(i);
            continue;
        }
        std::size_t end = i + 1;
        while (end < next_keys.size() && !present.contains(next_keys[end])) ++end;
        insert(i, end);
        keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(i), next_keys.begin() + static_cast<std::ptrdiff_t>(i),
                    next_keys.begin() + static_cast<std::ptrdiff_t>(end));
        i = end - 1;
    }
}

}  // namespace quorvane::ui
