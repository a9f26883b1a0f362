/*
 * Explicitly instantiates the whole area variant of the role messages.
 */
#include "state/msg/roles.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<RolesMsgVariant>;

}  // namespace quorvane
