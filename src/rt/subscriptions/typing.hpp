#pragma once
// Who else is typing in the open conversation: built from its "typing" frames, each name kept
// for the timing's expiry after that user's latest frame.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "rt/subscriptions/live_query.hpp"

namespace quorvane::subscriptions {

inline constexpr TypingTiming shipped_typing_timing = shipped_timing.typing;

//! The typists of one conversation: user id → (display name, time of the latest frame).
class TypingTable {
public:
    TypingTable(std::string conversation_id, std::string own_user_id);
    //! Takes a typing notice of the conversation from another user; false for any other.
    bool take(const api::TypingNotice& notice, runtime::Clock::time_point now);
    //! Drops whoever has been quiet for `expiry` or longer; true when someone was dropped.
    bool expire(runtime::Clock::time_point now, runtime::Clock::duration expiry);
    //! The names in byte order, each once.
    std::vector<std::string> names() const;
    bool empty() const;

private:
    std::string conversation_id_;
    std::string own_user_id_;
    std::map<std::string, std::pair<std::string, runtime::Clock::time_point>> typists_;
};

//! The first tick of the schedule that `due` is on (one every `tick`) that is later than `now`;
//! `due` itself while it is still to come.
runtime::Clock::time_point next_tick_after(runtime::Clock::time_point due, runtime::Clock::time_point now,
                                           runtime::Clock::duration tick);

runtime::Task<void> watch_typing(client::ApiHandle client, AppSender tx, std::string conversation_id,
                                 std::string own_user_id, TypingTiming timing = shipped_typing_timing,
                                 runtime::Clock::duration reconnect_delay = shipped_timing.reconnect_delay);

}  // namespace quorvane::subscriptions
