/*
 * Generates the member code of ConnectionMsg once, in this translation unit.
 */
#include "state/msg/connection.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<ConnectionMsgVariant>;

}  // namespace quorvane
