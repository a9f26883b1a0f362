/*
 * Explicitly instantiates the move constructor of the server messages' area variant.
 */
#include "state/msg/servers.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template AreaVariant<ServersMsgVariant>::AreaVariant(AreaVariant<ServersMsgVariant>&&) noexcept;

}  // namespace quorvane
