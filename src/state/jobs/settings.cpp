/*
 * Instantiates the settings jobs' wrapper; the variant alias keeps this in step with the header's
 * list.
 */
#include "state/jobs/settings.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<SettingsJobVariant>;

}  // namespace quorvane
