// Subscription results: each live list is taken by the handler of its area as that area is
// built; until then a delivery leaves the state as it is.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_results(AppState&, ResultMsg) { return Effect::none(); }

}  // namespace quorvane::update
