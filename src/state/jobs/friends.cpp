/*
 * Instantiates the friends jobs' wrapper where both alternatives, call and image download, are
 * complete types.
 */
#include "state/jobs/friends.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<FriendsJobVariant>;

}  // namespace quorvane
