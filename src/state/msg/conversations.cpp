/*
 * Instantiates the members of ConversationsMsg, whose definitions come from
 * area_variant_members.hpp.
 */
#include "state/msg/conversations.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<ConversationsMsgVariant>;

}  // namespace quorvane
