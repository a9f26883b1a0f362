#pragma once
// The outbox of direct messages: each one sent over the live link is kept, on disk too, until
// the backend confirms its history copy; what a stopped client left there is sent at its next
// start, once its keys, friends and conversations are known.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

//! The message `id` went over the link and its history copy is on its way; a photo or voice note
//! that went with it is kept too, and the backend's time of the newest message the conversation
//! showed (`seen_at`), which a copy stored late shows after, and the mark of the last message
//! from the peer it showed (`seen_mark`), which every copy of it carries.
Effect outbox_add(AppState& state, std::string id, const std::string& text, std::int64_t sent_at,
                  const std::optional<ComposerAttachment>& attachment, std::optional<std::int64_t> seen_at,
                  std::optional<std::string> seen_mark);
//! The copy on its way was stored, or failed (`stored` false). A failed copy sent at this start
//! stays for the next one; a failed copy of this run goes, its text back in the composer.
Effect outbox_settled(AppState& state, bool stored);
//! Sends the copy of the oldest entry left from an earlier run, when nothing else is on its way.
Effect outbox_flush(AppState& state);

inline constexpr std::string_view outbox_full_notice =
    "The outbox is full: 100 messages or 50 MB wait for the server to store them. This one was not sent; try "
    "again once they are stored.";
//! Whether a send of `text` and `attachment` would go beyond the outbox's bound: its history copy
//! could then not wait there, so it is not sent at all.
bool outbox_full(const AppState& state, const std::string& text, const std::optional<ComposerAttachment>& attachment);

}  // namespace quorvane::update
