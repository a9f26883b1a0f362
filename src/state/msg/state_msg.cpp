/*
 * Defines StateMsg's special members out of line. The copy and move constructors first
 * default-construct the base, which then holds a ConnectionMsg, before variant_emplace fills it
 * from `other`.
 */
#include "state/msg/state_msg.hpp"

#include "state/variant_emplace.hpp"

namespace quorvane {

StateMsg::StateMsg() = default;
StateMsg::StateMsg(const StateMsg& other) : StateMsgVariant() {
    variant_emplace::copy_into(static_cast<StateMsgVariant&>(*this), static_cast<const StateMsgVariant&>(other));
}
StateMsg::StateMsg(StateMsg&& other) noexcept : StateMsgVariant() {
    variant_emplace::move_into(static_cast<StateMsgVariant&>(*this), static_cast<StateMsgVariant&>(other));
}
StateMsg& StateMsg::operator=(StateMsg&&) noexcept = default;
StateMsg::~StateMsg() = default;

}  // namespace quorvane
