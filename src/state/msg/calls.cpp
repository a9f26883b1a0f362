#include "state/msg/calls.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<CallsMsgVariant>;

}  // namespace quorvane
