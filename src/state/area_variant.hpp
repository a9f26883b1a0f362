#pragma once
// One area's messages or jobs as a variant whose copies, moves and destruction are compiled in
// one file, the explicit instantiation beside the area (area_variant_members.hpp), and not again
// in every file that passes one on. std::visit, get and holds_alternative take it as the
// variant it is.
#include <variant>

namespace quorvane {

template <class Variant>
struct AreaVariant : Variant {
    using Variant::Variant;
    //! The first alternative, where it has a default; cheap, so not out of line.
    AreaVariant() = default;
    AreaVariant(const AreaVariant&);
    AreaVariant(AreaVariant&&) noexcept;
    //! Messages are passed on, never copied over one another (StateMsg's is gone too).
    AreaVariant& operator=(const AreaVariant&) = delete;
    AreaVariant& operator=(AreaVariant&&) noexcept;
    ~AreaVariant();
};

}  // namespace quorvane
