/*
 * Instantiates the conversation jobs' wrapper, whose variant has a single alternative, the backend
 * call.
 */
#include "state/jobs/conversations.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<ConversationJobVariant>;

}  // namespace quorvane
