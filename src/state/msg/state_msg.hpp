#pragma once
// The messages of the app channel. Variants are grouped by area; StateMsg is the variant of the
// areas, so no single translation unit instantiates hundreds of alternatives. Areas join as the
// parts that send and reduce them are built.
#include <variant>

#include "runtime/sender.hpp"
#include "state/msg/admin.hpp"
#include "state/msg/calls.hpp"
#include "state/msg/connection.hpp"
#include "state/msg/conversations.hpp"
#include "state/msg/crypto.hpp"
#include "state/msg/friends.hpp"
#include "state/msg/links.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/peer.hpp"
#include "state/msg/results.hpp"
#include "state/msg/roles.hpp"
#include "state/msg/servers.hpp"
#include "state/msg/settings.hpp"
#include "state/msg/window.hpp"

namespace quorvane {

using StateMsgVariant = std::variant<ConnectionMsg, WindowMsg, LinksMsg, ResultMsg, FriendsMsg, CallsMsg, SettingsMsg,
                                     CryptoMsg, ConversationsMsg, MessagesMsg, AdminMsg, ServersMsg, RolesMsg, PeerMsg>;

//! Every message the reducer takes. A class of its own rather than an alias so that its copies,
//! moves and destruction are compiled once (state_msg.cpp): a file that only hands a message on
//! does not instantiate them for every alternative. std::visit, get and holds_alternative take
//! it as the variant it is.
struct StateMsg : StateMsgVariant {
    using StateMsgVariant::StateMsgVariant;
    StateMsg();
    StateMsg(const StateMsg&);
    StateMsg(StateMsg&&) noexcept;
    //! Nothing copies one message over another; left out, it was a quarter of the file's cost.
    StateMsg& operator=(const StateMsg&) = delete;
    StateMsg& operator=(StateMsg&&) noexcept;
    ~StateMsg();
};

//! The sending end of the app channel: never blocks; false when the loop has ended.
using AppSender = runtime::Sender<StateMsg>;

}  // namespace quorvane
