#include "state/msg/admin.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template AreaVariant<AdminMsgVariant>::AreaVariant(AreaVariant<AdminMsgVariant>&&) noexcept;
template AreaVariant<AdminMsgVariant>& AreaVariant<AdminMsgVariant>::operator=(
    AreaVariant<AdminMsgVariant>&&) noexcept;
template AreaVariant<AdminMsgVariant>::~AreaVariant();

}  // namespace quorvane
