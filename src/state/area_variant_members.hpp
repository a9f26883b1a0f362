#pragma once
// The members of AreaVariant, for the file per area that instantiates them
// (`template struct AreaVariant<...>;`). Written out rather than defaulted so that an area whose
// copies and moves are heavy can instantiate them one by one, in two files.
#include <utility>

#include "state/area_variant.hpp"

namespace quorvane {

template <class Variant>
AreaVariant<Variant>::AreaVariant(const AreaVariant& other) : Variant(static_cast<const Variant&>(other)) {}
template <class Variant>
AreaVariant<Variant>::AreaVariant(AreaVariant&& other) noexcept : Variant(static_cast<Variant&&>(other)) {}
template <class Variant>
AreaVariant<Variant>& AreaVariant<Variant>::operator=(AreaVariant&& other) noexcept {
    Variant::operator=(static_cast<Variant&&>(other));
    return *this;
}
template <class Variant>
AreaVariant<Variant>::~AreaVariant() {}

}  // namespace quorvane
