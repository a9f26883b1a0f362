/*
 * Instantiates the message jobs' wrapper; a new alternative in the variant is picked up here
 * unchanged.
 */
#include "state/jobs/messages.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<MessageJobVariant>;

}  // namespace quorvane
