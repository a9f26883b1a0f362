#pragma once
// A value held by pointer, so that a type holding one is complete without the value's type:
// completing Job or StateMsg is what made each file that names an effect or a follow-up heavy.
#include <memory>

namespace quorvane {

//! Owns one value; copies are deep. Never empty except after a move. Its members are defined in
//! deep_box_members.hpp and instantiated once per type, in the one file that completes the type.
template <class T>
class DeepBox {
public:
    explicit DeepBox(T value);
    DeepBox(const DeepBox& other);
    DeepBox(DeepBox&&) noexcept;
    DeepBox& operator=(const DeepBox& other);
    DeepBox& operator=(DeepBox&&) noexcept;
    ~DeepBox();

    T& operator*() const { return *value_; }
    T* operator->() const { return value_.get(); }

private:
    std::unique_ptr<T> value_;
};

}  // namespace quorvane
