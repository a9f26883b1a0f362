#pragma once
// The outbox of direct messages: each one sent over the live link is kept, on disk too, until
// the backend confirms its history copy; what a stopped client left there is sent at its next
// start, once its keys, friends and conversations are known.
#include <cstdint>
#include <optional>
#include <string>

#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

//! The message `id` went over the link and its history copy is on its way; a photo or voice note
//! that went with it is kept too.
Effect outbox_add(AppState& state, std::string id, const std::string& text, std::int64_t sent_at,
                  const std::optional<ComposerAttachment>& attachment);
//! The copy on its way was stored, or failed (`stored` false). A failed copy sent at this start
//! stays for the next one; a failed copy of this run goes, its text back in the composer.
Effect outbox_settled(AppState& state, bool stored);
//! Sends the copy of the oldest entry left from an earlier run, when nothing else is on its way.
Effect outbox_flush(AppState& state);

}  // namespace quorvane::update
