#pragma once
// The outbox of direct messages: each one sent over the live link is kept, on disk too, until
// the backend confirms its history copy; what a stopped client left there is sent at its next
// start, once its keys, friends and conversations are known.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crypto/seal_failure.hpp"
#include "net/client/failure.hpp"
#include "state/app_state.hpp"
#include "state/effect.hpp"

namespace quorvane::update {

//! The message `id` went over the link; its history copy joins the outbox behind the copies
//! waiting there. A photo or voice note that went with it is kept too, and the backend's time of
//! the newest message the conversation showed (`seen_at`), which a copy stored late shows after,
//! and the mark of the last message from the peer it showed (`seen_mark`), which every copy of it
//! carries.
Effect outbox_add(AppState& state, std::string id, const std::string& text, std::int64_t sent_at,
                  const std::optional<ComposerAttachment>& attachment, std::optional<std::int64_t> seen_at,
                  std::optional<std::string> seen_mark);
//! The copy of entry `id` was stored, or the backend did not take it (refused, failed or no
//! answer: `stored` false). A stored copy's entry goes and the next copy follows; one not
//! taken stays, in its place, and is tried again after the back-off or at the next start.
Effect outbox_settled(AppState& state, const std::string& id, bool stored);
//! A 4xx refusal says the same whenever it is asked again, but for a timeout (408) and too many
//! requests (429), which pass.
bool refused_for_good(const client::Failure& failure);
//! The backend refused the copy of entry `id` for good: the entry stays with the backend's words,
//! is not sent again until the user asks, and the entries behind it go on.
Effect outbox_refused(AppState& state, const std::string& id, const client::Failure& failure);
//! The user asks for the refused copy of entry `id` to be sent again.
Effect outbox_retry_copy(AppState& state, const std::string& id);
//! The user gives up entry `id`: it leaves the outbox and the chat (not while its copy is on its way).
Effect outbox_remove(AppState& state, const std::string& id);
//! The copy of entry `id` could not be sealed (`failure`): a copy of this run not tried before goes
//! with its line, as the live message it was; one tried before stays for the back-off.
Effect outbox_unsealed(AppState& state, const std::string& id, crypto::SealFailure failure);
//! Sends the copy of the oldest entry whose friend is known, when no copy is on its way and no
//! back-off runs.
Effect outbox_flush(AppState& state);
//! A friends list came: the copy waiting for its friend's key is sealed now, with the key the
//! list gives or without; then the next copy goes.
Effect outbox_friends_read(AppState& state);
//! The back-off ran out: the oldest copy is tried again.
Effect outbox_retry(AppState& state);
//! Whether a send of `text` and `attachment` would go beyond the outbox's bound: its history copy
//! could then not wait there, so it is not sent at all.
bool outbox_full(const AppState& state, const std::string& text, const std::optional<ComposerAttachment>& attachment);

}  // namespace quorvane::update
