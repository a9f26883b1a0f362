#include "state/msg/servers.hpp"

#include "state/area_variant_members.hpp"

// The servers' messages hold the largest records: each member of their variant is heavy enough
// to be a file of its own (servers_moves.cpp, servers_assign.cpp).
namespace quorvane {

template AreaVariant<ServersMsgVariant>::AreaVariant(const AreaVariant<ServersMsgVariant>&);

}  // namespace quorvane
