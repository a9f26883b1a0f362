/*
 * Emits the calls job variant's members here, so includers of its header needn't.
 */
#include "state/jobs/calls.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<CallsJobVariant>;

}  // namespace quorvane
