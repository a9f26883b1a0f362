#include "state/jobs/admin.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template struct AreaVariant<AdminJobVariant>;

}  // namespace quorvane
