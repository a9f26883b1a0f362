// Friends and people: the friends panel.
#include "state/update/reduce.hpp"

namespace quorvane::update {

Effect reduce_friends(AppState& state, FriendsMsg msg) {
    // Kept exactly as typed: the panel filters with it, and trimming would fight the typing.
    state.friends.friends_filter = std::move(std::get<msg::MainViewInput5Changed>(msg).text);
    return Effect::none();
}

}  // namespace quorvane::update
