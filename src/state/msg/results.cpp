#include "state/msg/results.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<ResultMsgVariant>;

}  // namespace quorvane
