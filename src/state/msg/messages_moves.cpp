/*
 * Instantiates the moves and the destructor of MessagesMsg, while messages.cpp holds its copy
 * constructor.
 */
#include "state/msg/messages.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

// Members are named singly: instantiating the whole struct here would define the copy constructor
// a second time.
template AreaVariant<MessagesMsgVariant>::AreaVariant(AreaVariant<MessagesMsgVariant>&&) noexcept;
template AreaVariant<MessagesMsgVariant>& AreaVariant<MessagesMsgVariant>::operator=(
    AreaVariant<MessagesMsgVariant>&&) noexcept;
template AreaVariant<MessagesMsgVariant>::~AreaVariant();

}  // namespace quorvane
