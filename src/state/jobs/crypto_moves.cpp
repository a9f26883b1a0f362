/*
 * Emits the move operations and destructor of the encryption jobs' wrapper, member by member.
 */
#include "state/jobs/crypto.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

// Instantiating the whole struct here would emit the copy constructor a second time, beside the
// one in crypto.cpp.
template AreaVariant<CryptoJobVariant>::AreaVariant(AreaVariant<CryptoJobVariant>&&) noexcept;
template AreaVariant<CryptoJobVariant>& AreaVariant<CryptoJobVariant>::operator=(
    AreaVariant<CryptoJobVariant>&&) noexcept;
template AreaVariant<CryptoJobVariant>::~AreaVariant();

}  // namespace quorvane
