#pragma once
// A large server's members read while its detail is still coming in: a task of its own reads the
// entries that have come as the exchange takes in the rest, so that once the reply is whole only
// its last part is left to read on the road to the member column; and a second task reads the
// second half of that part beside the one reading the first.
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "net/client/client.hpp"
#include "records/member_records.hpp"
#include "runtime/watch.hpp"

namespace quorvane::dispatch_servers {

//! A detail shorter than this is read when it is whole: it is read sooner than a task starts.
inline constexpr std::size_t members_ahead_from = std::size_t{256} << 10;
//! The entries read at a time while the exchange may wait to give the text up.
inline constexpr std::size_t members_ahead_batch = 64;

//! The reading ahead of one member list, shared by its task, the reply's watch and the reader.
struct MembersAhead {
    MembersAhead(runtime::Executor ex, std::string url) : executor(std::move(ex)), base_url(std::move(url)) {}

    runtime::Executor executor;  // the reader's
    std::string base_url;
    //! Held while the text is read; the exchange takes it before it gives the text up.
    std::mutex reading;
    // Under `reading`:
    const char* text = nullptr;
    bool over = false;  // the text may no longer be read
    int exchanges = 0;  // replies begun: what was read of one stands for nothing of another
    api::MemberReadAhead ahead;
    //! Set before `reading` is taken to end it: the reader, which takes it batch after batch,
    //! lets it go at once instead of reading on to the end.
    std::atomic<bool> ending{false};
    // How much of the text has come; each piece wakes the reader.
    std::atomic<std::size_t> arrived{0};
    runtime::Watch<std::size_t> grown{0};
};

//! The watch a detail request is given: a large reply's members are read as it comes in.
std::shared_ptr<const client::BodyWatch> members_ahead_watch(std::shared_ptr<MembersAhead> state);
//! Ends the reading ahead: the reader stops after the batch it is reading, never to read again.
void end_members_ahead(MembersAhead& state);
//! Ends the reading ahead and gives what it read of the one reply it began; nothing when more
//! than one began (their texts may lie in the same place).
api::MemberReadAhead take_members_ahead(MembersAhead& state);

//! A second reader of a whole detail's list, from `from` (where an entry is guessed to begin) to
//! its end, beside the reader of the rest: what it read is taken as take_members_ahead gives it.
//! `text` is read until the reading ends.
std::shared_ptr<MembersAhead> start_members_tail(runtime::Executor executor, std::string base_url,
                                                 std::string_view text, std::size_t from);
//! The tail the reader of a whole detail reads beside itself when enough of its list is left
//! after what was read ahead (`ahead`); none for less. `tail` is then the tail's reading.
api::MemberTail members_tail(const client::ApiHandle& client, std::string_view text, const api::MemberReadAhead& ahead,
                             std::shared_ptr<MembersAhead>& tail);

//! Ends the reading ahead when the task that began it is done, however it ends.
struct MembersAheadEnd {
    explicit MembersAheadEnd(MembersAhead& s) : state(s) {}
    MembersAheadEnd(const MembersAheadEnd&) = delete;
    MembersAheadEnd& operator=(const MembersAheadEnd&) = delete;
    ~MembersAheadEnd() { end_members_ahead(state); }
    MembersAhead& state;
};

}  // namespace quorvane::dispatch_servers
