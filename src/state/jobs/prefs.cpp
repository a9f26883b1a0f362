/*
 * Instantiates the presence jobs' wrapper for the variant of single calls and the timed ping.
 */
#include "state/jobs/prefs.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<PrefsJobVariant>;

}  // namespace quorvane
