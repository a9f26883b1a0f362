#include "state/msg/admin.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<AdminMsgVariant>;

}  // namespace quorvane
