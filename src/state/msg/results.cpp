#include "state/msg/results.hpp"

#include "state/area_variant_members.hpp"

// The copy here, the moves and the destruction in results_moves.cpp: together they were the
// heaviest of the area files after the servers'.
namespace quorvane {

template AreaVariant<ResultMsgVariant>::AreaVariant(const AreaVariant<ResultMsgVariant>&);

}  // namespace quorvane
