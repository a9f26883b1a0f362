#pragma once
// Copy and move construction of a variant with many alternatives, by emplace. std::variant's own
// copy and move construct the alternative through its recursive union, one constructor template
// per level, so a variant of n alternatives instantiates about n²/2 of them in every file that
// compiles one; emplace reaches the alternative's storage in a few steps. AreaVariant's and
// StateMsg's members use these (area_variant_members.hpp, msg/state_msg.cpp).
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

namespace quorvane::variant_emplace {

//! `to`, just made holding its first alternative, takes a copy of what `from` holds. A valueless
//! `from` leaves `to` as it is; messages never are (their moves do not throw).
template <class Variant, std::size_t... I>
void copy_alternative(Variant& to, const Variant& from, std::index_sequence<I...>) {
    const std::size_t at = from.index();
    ((at == I ? (void)to.template emplace<I>(*std::get_if<I>(&from)) : void()), ...);
}

//! As copy_alternative, moving.
template <class Variant, std::size_t... I>
void move_alternative(Variant& to, Variant& from, std::index_sequence<I...>) {
    const std::size_t at = from.index();
    ((at == I ? (void)to.template emplace<I>(std::move(*std::get_if<I>(&from))) : void()), ...);
}

template <class Variant>
void copy_into(Variant& to, const Variant& from) {
    static_assert(std::is_default_constructible_v<Variant>,
                  "the first alternative needs a default: a copy starts from it");
    copy_alternative(to, from, std::make_index_sequence<std::variant_size_v<Variant>>{});
}

template <class Variant>
void move_into(Variant& to, Variant& from) {
    static_assert(std::is_default_constructible_v<Variant>,
                  "the first alternative needs a default: a move starts from it");
    move_alternative(to, from, std::make_index_sequence<std::variant_size_v<Variant>>{});
}

}  // namespace quorvane::variant_emplace
