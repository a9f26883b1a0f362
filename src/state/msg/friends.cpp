/*
 * Holds the one explicit instantiation of the variant behind FriendsMsg.
 */
#include "state/msg/friends.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<FriendsMsgVariant>;

}  // namespace quorvane
