// emit_message for each message type a caller may hand over, and the box the message travels in:
// both need the whole StateMsg, which no other file of the effects completes.
#include <memory>
#include <type_traits>
#include <utility>

#include "state/deep_box_members.hpp"
#include "state/effect.hpp"
#include "state/jobs/emit.hpp"
#include "state/msg/state_msg.hpp"

namespace quorvane {

template class DeepBox<StateMsg>;

template <class AreaMsg>
Effect emit_message(AreaMsg msg) {
    if constexpr (std::is_same_v<AreaMsg, StateMsg>)
        return Effect::task(job::Emit{MessageBox(std::move(msg))});
    else
        return Effect::task(job::Emit{MessageBox(StateMsg{std::in_place_type<AreaMsg>, std::move(msg)})});
}

// StateMsg and its alternatives; a new area's message variant joins here too (the link fails on
// one that did not).
template Effect emit_message(StateMsg);
template Effect emit_message(ConnectionMsg);
template Effect emit_message(WindowMsg);
template Effect emit_message(LinksMsg);
template Effect emit_message(ResultMsg);
template Effect emit_message(FriendsMsg);
template Effect emit_message(CallsMsg);
template Effect emit_message(SettingsMsg);
template Effect emit_message(CryptoMsg);
template Effect emit_message(ConversationsMsg);
template Effect emit_message(MessagesMsg);
template Effect emit_message(AdminMsg);
template Effect emit_message(ServersMsg);
template Effect emit_message(RolesMsg);
template Effect emit_message(PeerMsg);

}  // namespace quorvane
