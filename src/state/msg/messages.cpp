#include "state/msg/messages.hpp"

#include "state/area_variant_members.hpp"

// The copy here, the moves and the destruction in messages_moves.cpp: together they were the
// heaviest of the area files after the servers'.
namespace quorvane {

template AreaVariant<MessagesMsgVariant>::AreaVariant(const AreaVariant<MessagesMsgVariant>&);

}  // namespace quorvane
