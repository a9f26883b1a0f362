#pragma once
// What the call band and the call's end say: the cause a reducer sets, never the text. The texts
// are made in one place (state/call_lines.cpp).
#include <cstdint>
#include <string>
#include <utility>

#include "records/call_media.hpp"

namespace quorvane {

enum class CallCause : std::uint8_t {
    Calling,             // the call placed here rings
    Connecting,          // the session sets up or answers
    Connected,           // the media runs
    Declined,            // the peer declined
    NoAnswer,            // nobody took the call
    Failed,              // the session failed: `failure`, as it reported it
    DeclineRefused,      // the backend refused the decline; `detail` its words
    HangUpRefused,       // the backend refused the hang-up; `detail` its words
    Unreachable,         // the session could not reach the backend
    RequestUnreachable,  // a decline or hang-up could not reach the backend
    PeerOffline,         // no call rings: the backend says the peer is away; `detail` their name
    PeerGone,            // the call ended as the peer went offline; `detail` the peer's id
    PeerGoneMidCall,     // as PeerGone, of a call whose media ran: once they are back, PeerDropped
    PeerDropped,         // the call's media ran and the peer's connection dropped; `detail` the peer's id
    OwnLinkDropped,      // this side's connection dropped during the call, which ended
};

struct CallLine {
    CallLine(CallCause c, std::string d = {}) : cause(c), detail(std::move(d)) {}
    explicit CallLine(api::call_event::Failed f) : cause(CallCause::Failed), failure(std::move(f)) {}
    CallCause cause;
    std::string detail;
    api::call_event::Failed failure{};
    bool operator==(const CallLine&) const = default;
};

}  // namespace quorvane
