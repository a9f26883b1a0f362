#include "state/jobs/crypto.hpp"

#include "state/area_variant_members.hpp"

// The stores' jobs hold whole key stores and history pages: the copy alone is a file's worth,
// so the moves and the destruction are in crypto_moves.cpp.
namespace quorvane {

template AreaVariant<CryptoJobVariant>::AreaVariant(const AreaVariant<CryptoJobVariant>&);

}  // namespace quorvane
