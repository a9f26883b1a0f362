/*
 * Gives the connection jobs' variant wrapper its one explicit instantiation, from the member
 * definitions included below.
 */
#include "state/jobs/connection.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<ConnectionJobVariant>;

}  // namespace quorvane
