/*
 * Instantiates the update jobs' wrapper, the variant here holding no backend call.
 */
#include "state/jobs/update.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<UpdateJobVariant>;

}  // namespace quorvane
