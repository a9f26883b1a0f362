#pragma once
// The place of a direct message whose history copy was stored late: its sender stopped between
// the live link and the backend, and stored the copy at its next start with the time it wrote
// it inside. It shows by that time, within bounds, so that no sender can put a message anywhere
// it likes; the backend's own time still says where pages begin.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/message_records.hpp"

namespace quorvane::update {

//! How far before the backend's time a written time may stand: a copy stored later than this
//! after it was written shows where the backend put it.
inline constexpr std::int64_t written_time_window_ms = 7LL * 24 * 60 * 60 * 1000;

//! Each message of a page in the backend's order shows at its written time when that is no
//! later than the backend's time, at most the window before it, not before the time its author's
//! previous message on the page shows, not before any message the sender had seen when it
//! wrote it (those the backend stored by its `seen_at`; a copy that does not say what its sender
//! had seen jumps no message at all), and above another author's message only where that message
//! attests, by its `seen_mark`, that its writer had seen this copy (its copy id's mark) or a later
//! one of its author's. What the sender says of its own times can move its copy above nothing the
//! other side wrote after it. Otherwise it shows at the backend's time. The page is then in the
//! order of the times it shows (equal times keep the backend's order).
void place_by_written_time(std::vector<api::Message>& page);

//! Leaves out of `page` every message whose author and copy id a message before it in the page,
//! or one of `shown`, already has: the copies of one message stored twice show as one.
void drop_repeated_copies(std::vector<api::Message>& page, std::span<const api::Message> shown = {});

//! The mark a message is attested by: the one its copy id carries (fixed when it was written, so
//! an edit keeps it), else the mark of its text as shown.
std::string message_mark(const api::Message& m);
//! The mark of the last message by `peer_id` that came through the encryption, among the stored
//! messages and the live ones (by the time each shows); none when there is none.
std::optional<std::string> last_seen_mark(std::span<const api::Message> stored, std::span<const api::Message> live,
                                          std::string_view peer_id);

//! The backend's time of a message, whatever time it shows.
inline std::int64_t stored_time(const api::Message& m) { return m.stored_at.value_or(m.sent_at); }
//! The backend's oldest time among `messages` (0 for none): older pages come before it.
std::int64_t oldest_stored_time(const std::vector<api::Message>& messages);

}  // namespace quorvane::update
