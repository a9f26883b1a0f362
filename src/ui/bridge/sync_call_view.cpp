// The call: its card, the screen share and the live stream.
#include "ui/bridge/user_gains.hpp"
#include "ui/bridge/window_sync.hpp"
#include "ui/rows/row_text.hpp"
#include "ui/window/main_window_copies.hpp"

namespace quorvane::ui {

// The pinned messages, the copied fields and the volume for all users are written with or without
// a call; the rest depends on `h.call`.
void WindowSync::sync_call(const HomeSnapshot& h) {
    window_.conversation()->pinned_messages_model().apply(build_pinned_items(h.pinned_messages));
    auto& w = *window_.call();
    copy_fields(w, h);
    const auto gains = gains_of(h);
    const auto all = gains.find("*");
    // The gain under the key "*" stands for all users; without such an entry the volume is 1.0.
    w.write_all_users_volume(all == gains.end() ? 1.0 : static_cast<double>(all->second));
    if (!h.call) {
        // None of the ended call's flags stays: its ringing would keep the card's pulse running.
        w.write_call_present(false);
        w.write_call_ringing(false);
        w.write_call_incoming(false);
        w.write_call_connected(false);
        // `follow` comes before `refresh`, as in the path with a call, so `refresh` works from the
        // null feed rather than the ended call's.
        live_stream_.follow(nullptr, false, false);
        live_stream_.refresh(w, images_);
        return;
    }
    const auto& c = *h.call;
    const bool ringing = c.status == "ringing";
    w.write_call_present(true);
    w.write_call_ringing(ringing);
    // For the called side ringing sets both flags; for the caller `call_ringing` alone is true.
    w.write_call_incoming(ringing && !c.is_caller);
    w.write_call_connected(c.status == "active");
    w.write_call_banner_text(qs(h.call_band));
    w.write_call_mic_muted(h.mic_muted);
    // Deafened without a muted microphone is written as false.
    w.write_call_deafened(h.mic_muted && h.deafened);
    const auto& share = h.share;
    w.write_call_screen_sharing(share.screen_sharing);
    w.write_call_share_picker_open(share.share_picker_open);
    w.share_sources_model().apply(build_share_source_items(share.share_sources));
    w.write_call_share_system_audio(share.share_system_audio);
    w.write_live_stream_enlarged(share.live_stream_enlarged);
    w.write_live_stream_muted(share.stream_audio_muted);
    live_stream_.follow(h.share_feed, true, share.screen_sharing, c.peer_display_name);
    live_stream_.refresh(w, images_);
}

void WindowSync::refresh_live_stream() { live_stream_.refresh(*window_.call(), images_); }

}  // namespace quorvane::ui
