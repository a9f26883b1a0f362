/*
 * Instantiates the members of CryptoMsg.
 */
#include "state/msg/crypto.hpp"

#include "state/area_variant_members.hpp"

namespace quorvane {

// VaultContents can stay incomplete here, since copying or destroying a shared_ptr needs no full
// type.
template struct AreaVariant<CryptoMsgVariant>;

}  // namespace quorvane
