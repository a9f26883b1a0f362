#include "state/msg/admin.hpp"

#include "state/area_variant_members.hpp"

// The copy here, the moves and the destruction in admin_moves.cpp: together they were the
// heaviest of the area files after the servers'.
namespace quorvane {

template AreaVariant<AdminMsgVariant>::AreaVariant(const AreaVariant<AdminMsgVariant>&);

}  // namespace quorvane
