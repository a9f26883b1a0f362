/*
 * Instantiates the server jobs' wrapper, with the member definitions included only in this source
 * file.
 */
#include "state/jobs/servers.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<ServersJobVariant>;

}  // namespace quorvane
