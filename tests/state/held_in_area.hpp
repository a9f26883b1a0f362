#pragma once
// What the copy tests of messages and jobs share: the alternative held inside an area of a
// two-level variant, and a case that builds a value and knows it again after a copy or move.
#include <functional>
#include <variant>

namespace quorvane::testing {

//! The `T` held in area `Area` of `whole`; none when another area or alternative is held.
template <class Area, class T, class Whole>
const T* held_in_area(const Whole& whole) {
    const auto* area = std::get_if<Area>(&whole);
    return area ? std::get_if<T>(area) : nullptr;
}

template <class Whole, class Made = Whole>
struct CopyCase {
    const char* name;
    std::function<Made()> make;
    //! Holds the value `make` built, payload included.
    std::function<bool(const Whole&)> same;
};

}  // namespace quorvane::testing
