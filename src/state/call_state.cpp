// The call area's own steps: a new command channel per call session, and its part of sign-out.
#include <memory>
#include <utility>

#include "platform/sound_requests.hpp"
#include "state/app_state.hpp"
#include "state/app_state_parts.hpp"

namespace quorvane {

void CallState::open_call_channel() {
    auto [tx, rx] = runtime::open_channel<api::CallCommand>();
    call_command_tx = std::move(tx);
    // A new slot: a session still starting with the old one finds it as it was left.
    call_command_rx = std::make_shared<CallCommandSlot>();
    call_command_rx->receiver.emplace(std::move(rx));
}

void reset_calls_for_sign_out(CallState& calls) {
    // A call that rang here rings no more once its account is gone.
    if (calls.ringtone_on) platform::stop_ringtone();
    // The mute switches are cleared, not replaced: whatever still reads them reads these.
    auto mic_muted = std::move(calls.mic_muted);
    auto speaker_muted = std::move(calls.speaker_muted);
    // The share's sources and the system-audio choice are the machine's, not the account's.
    const bool share_system_audio = calls.share.share_system_audio;
    auto share_sources = std::move(calls.share.share_sources);
    calls = {};
    calls.share.share_system_audio = share_system_audio;
    calls.share.share_sources = std::move(share_sources);
    mic_muted->store(false);
    speaker_muted->store(false);
    calls.mic_muted = std::move(mic_muted);
    calls.speaker_muted = std::move(speaker_muted);
}

}  // namespace quorvane
