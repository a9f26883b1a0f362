#pragma once
// The open conversation's group key between devices. A device that holds the key seals it for
// every member and device that has none yet: at once, after realtime frames that may announce a
// member or a new key, and on a period. A device without the key asks for it again after such
// frames and on a period, and posts `GroupKeyReady` once its package opens.
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "crypto/bytes.hpp"
#include "crypto/stores/trust_store.hpp"
#include "rt/subscriptions/live_query.hpp"

namespace quorvane::subscriptions {

struct KeyWatchTiming {
    //! A holder looks for members and keys it has not sealed for.
    runtime::Clock::duration share_period = std::chrono::seconds(30);
    //! A member without the key asks for it again this long after the opening asked, then
    //! twice as long after each try, up to `retry_period`: a key that is only missing because
    //! the members' public keys were still being published at sign-in comes soon.
    runtime::Clock::duration retry_first = std::chrono::seconds(2);
    runtime::Clock::duration retry_period = std::chrono::seconds(15);
    //! A burst of frames is handled once, this long after its first.
    runtime::Clock::duration quiet = std::chrono::milliseconds(400);
    runtime::Clock::duration reconnect_delay = std::chrono::seconds(1);
};
inline constexpr KeyWatchTiming shipped_key_timing{};

//! Frames after which members, their keys or the conversation's packages may have changed.
bool key_event(const api::RealtimeFrame& frame, std::string_view conversation_id);

struct KeyShareArgs {
    std::string session_token;
    std::string conversation_id;
    crypto::Key32 key{};  // a copy; wiped when the watch ends
    crypto::VerifiedPeerStore verified_peers;
    //! How long after its start the watch seals first: at once for the open conversation and
    //! after a key change; the held keys of the other conversations spread over one period.
    runtime::Clock::duration first_pass{};
};

//! Where in `period` the first pass of a conversation's share watch falls: the same for the same
//! conversation, spread over the period for many.
runtime::Clock::duration share_phase(std::string_view conversation_id, runtime::Clock::duration period);

struct KeyWaitArgs {
    std::string session_token;
    std::string conversation_id;
    std::string user_id;  // whose identity opens the package
    crypto::VerifiedPeerStore verified_peers;
    std::filesystem::path data_dir;  // where that identity is kept
};

runtime::Task<void> share_group_key_watch(client::ApiHandle client, KeyShareArgs args,
                                          KeyWatchTiming timing = shipped_key_timing);

//! Asks again only after its first wait or a frame: the opening already asked once. A failure
//! is posted when its text differs from the one this watch posted before.
runtime::Task<void> wait_group_key_watch(client::ApiHandle client, AppSender tx, KeyWaitArgs args,
                                         KeyWatchTiming timing = shipped_key_timing);

}  // namespace quorvane::subscriptions
