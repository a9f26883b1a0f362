/*
 * Generates the member code of LinksMsg for the message types links.hpp lists.
 */
#include "state/msg/links.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<LinksMsgVariant>;

}  // namespace quorvane
