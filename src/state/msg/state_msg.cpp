#include "state/msg/state_msg.hpp"

namespace quorvane {

StateMsg::StateMsg() = default;
StateMsg::StateMsg(const StateMsg&) = default;
StateMsg::StateMsg(StateMsg&&) noexcept = default;
StateMsg& StateMsg::operator=(StateMsg&&) noexcept = default;
StateMsg::~StateMsg() = default;

}  // namespace quorvane
