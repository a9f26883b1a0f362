#pragma once
// The members of AreaVariant, for the one file per area that instantiates them
// (`template struct AreaVariant<...>;`).
#include "state/area_variant.hpp"

namespace quorvane {

template <class Variant>
AreaVariant<Variant>::AreaVariant(const AreaVariant&) = default;
template <class Variant>
AreaVariant<Variant>::AreaVariant(AreaVariant&&) noexcept = default;
template <class Variant>
AreaVariant<Variant>& AreaVariant<Variant>::operator=(AreaVariant&&) noexcept = default;
template <class Variant>
AreaVariant<Variant>::~AreaVariant() = default;

}  // namespace quorvane
