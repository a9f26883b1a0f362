/*
 * Explicitly instantiates move assignment and the destructor of the server messages' area variant.
 */
#include "state/msg/servers.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template AreaVariant<ServersMsgVariant>& AreaVariant<ServersMsgVariant>::operator=(
    AreaVariant<ServersMsgVariant>&&) noexcept;
template AreaVariant<ServersMsgVariant>::~AreaVariant();

}  // namespace quorvane
