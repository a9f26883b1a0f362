/*
 * Explicitly instantiates the whole area variant of the window messages.
 */
#include "state/msg/window.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<WindowMsgVariant>;

}  // namespace quorvane
