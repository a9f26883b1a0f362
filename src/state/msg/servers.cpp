#include "state/msg/servers.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<ServersMsgVariant>;

}  // namespace quorvane
