/*
 * Explicitly instantiates the whole area variant of the settings messages.
 */
#include "state/msg/settings.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<SettingsMsgVariant>;

}  // namespace quorvane
