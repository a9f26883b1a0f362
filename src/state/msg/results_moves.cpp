/*
 * Explicitly instantiates the move constructor, move assignment and destructor of the result
 * messages' area variant; no copy constructor is instantiated here.
 */
#include "state/msg/results.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

template AreaVariant<ResultMsgVariant>::AreaVariant(AreaVariant<ResultMsgVariant>&&) noexcept;
template AreaVariant<ResultMsgVariant>& AreaVariant<ResultMsgVariant>::operator=(
    AreaVariant<ResultMsgVariant>&&) noexcept;
template AreaVariant<ResultMsgVariant>::~AreaVariant();

}  // namespace quorvane
