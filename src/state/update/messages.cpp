// Messages and the composer: the results of the composer's own calls.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_messages(AppState&, MessagesMsg msg) {
    struct Handlers {
        // A lost typing signal only delays the others' typing line; nothing to show.
        Effect operator()(msg::TypingSent&) { return Effect::none(); }
    };
    return std::visit(Handlers{}, msg);
}

}  // namespace quorvane::update
