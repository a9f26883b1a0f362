#include "state/msg/messages.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<MessagesMsgVariant>;

}  // namespace quorvane
