#pragma once
// The members of AreaVariant, for the file per area that instantiates them
// (`template struct AreaVariant<...>;`). Written out rather than defaulted so that an area whose
// copies and moves are heavy can instantiate them one by one, in two files; the copy and move
// construct by emplace (variant_emplace.hpp says why).
#include <utility>

#include "state/area_variant.hpp"
#include "state/variant_emplace.hpp"

namespace quorvane {

template <class Variant>
AreaVariant<Variant>::AreaVariant(const AreaVariant& other) : Variant() {
    variant_emplace::copy_into(static_cast<Variant&>(*this), static_cast<const Variant&>(other));
}
template <class Variant>
AreaVariant<Variant>::AreaVariant(AreaVariant&& other) noexcept : Variant() {
    variant_emplace::move_into(static_cast<Variant&>(*this), static_cast<Variant&>(other));
}
template <class Variant>
AreaVariant<Variant>& AreaVariant<Variant>::operator=(AreaVariant&& other) noexcept {
    Variant::operator=(static_cast<Variant&&>(other));
    return *this;
}
template <class Variant>
AreaVariant<Variant>::~AreaVariant() {}

}  // namespace quorvane
