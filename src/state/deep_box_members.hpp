#pragma once
// DeepBox's members, for the one file per boxed type that sees the whole type and instantiates
// them (`template class DeepBox<T>;`).
#include <memory>
#include <utility>

#include "state/deep_box.hpp"

namespace quorvane {

template <class T>
DeepBox<T>::DeepBox(T value) : value_(std::make_unique<T>(std::move(value))) {}
template <class T>
DeepBox<T>::DeepBox(const DeepBox& other) : value_(std::make_unique<T>(*other.value_)) {}
template <class T>
DeepBox<T>::DeepBox(DeepBox&&) noexcept = default;
// A fresh copy rather than T's own assignment: the boxed types' assignments are never compiled.
template <class T>
DeepBox<T>& DeepBox<T>::operator=(const DeepBox& other) {
    if (this != &other) value_ = std::make_unique<T>(*other.value_);
    return *this;
}
template <class T>
DeepBox<T>& DeepBox<T>::operator=(DeepBox&&) noexcept = default;
template <class T>
DeepBox<T>::~DeepBox() = default;

}  // namespace quorvane
