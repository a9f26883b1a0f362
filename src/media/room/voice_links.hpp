#pragma once
// The voice links of a voice session and the session state they live in. A link is the peer
// connection to one other member: built, offered or answered through `voice:*` calls and the
// "voice.link.*" frames, fed with the member's candidates, and ended. Everything here runs on
// the session's task, one step at a time; the connection's handlers touch only the shared
// cells (the link's flags, the watch, the candidate queue, the event channel).
#include <atomic>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "media/audio/speaker_buffer.hpp"
#include "media/room/room_media_tasks.hpp"
#include "media/room/room_voice.hpp"
#include "media/webrtc/peer_connection.hpp"
#include "records/frame_records.hpp"
#include "runtime/timer.hpp"

namespace quorvane::media {

//! Links a session may hold: everybody else of a full room.
inline constexpr std::size_t max_voice_links = api::voice_room_max_people - 1;
//! Links to one member that may fail before this session stops offering to them: a member whose
//! program was killed stays listed until the backend drops them, and each new offer would fail
//! the same way.
inline constexpr int max_link_failures = 2;

//! Shared between the session and the connection-state handlers of its links.
struct LinkWatch {
    std::atomic<int> connected{0};       // links whose connection is up now
    std::atomic<bool> shown{false};      // the last line the session reported is "Voice connected"
};

struct VoiceLink {
    std::string peer;
    std::optional<std::string> link_id{};
    std::shared_ptr<webrtc::PeerConnection> pc{};
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> connected = std::make_shared<std::atomic<bool>>(false);
    bool remote_set = false;      // a remote description is in place: candidates can be added
    bool remote_applied = false;  // offering: the answer applied; answering: the answer published
    //! The link id for the candidate forwarder that has waited since the link was built.
    std::optional<runtime::Sender<std::string>> id_slot{};
    //! What has come from the member since the link first connected, and when the count last moved.
    std::shared_ptr<const std::atomic<std::uint64_t>> arrivals{};
    std::uint64_t arrivals_seen = 0;
    runtime::Clock::time_point heard{};
    runtime::Clock::time_point built = runtime::Clock::now();
};

//! What the session keeps while it runs. Members are released in reverse order; the links are
//! closed first.
struct Room {
    RoomVoiceSession& in;
    VoiceRoomEventSender& events;
    runtime::Executor ex;
    webrtc::PeerConfig config{};
    std::shared_ptr<SpeakerBuffer> speaker = std::make_shared<SpeakerBuffer>();
    std::shared_ptr<TrackList> tracks = std::make_shared<TrackList>();
    std::shared_ptr<LinkWatch> watch = std::make_shared<LinkWatch>();
    std::map<std::string, VoiceLink> links{};                      // by member
    std::set<std::string> ice_poll_links{};                        // link ids
    std::map<std::string, std::set<std::string>> seen_candidates{};  // by link id
    std::set<std::string> members{};  // the others of the latest listing
    //! Members the backend would not link this user with (one of them blocked the other): not
    //! offered to again while they stay listed.
    std::set<std::string> refused{};
    //! Members whose link was dropped as silent, and how often: after `max_link_failures` they
    //! are not offered to again until they leave the listing (a rejoin) or offer themselves.
    std::map<std::string, int> failed_links{};
    bool room_full_reported = false;

    ~Room();
};

//! Sends one event, waiting for room; dropped when nobody reads the channel any more.
runtime::Task<void> post_room_event(VoiceRoomEventSender events, api::VoiceRoomEvent event);

//! Where the room is while no link carries audio: how many links it has (links still waiting for
//! an answer or an offer count).
api::VoiceRoomEvent in_voice_status(std::size_t links);

//! The connection to `peer` with its track and handlers, not yet offered or answered; or the
//! status that says why not.
std::expected<VoiceLink, api::VoiceRoomEvent> build_voice_link(Room& room, const std::string& peer);

//! Offers on a new link and publishes the offer; gives the link id (also stored) or the status
//! that says what failed. A member the backend refuses the link with is kept in `refused`.
runtime::Task<std::expected<std::string, api::VoiceRoomEvent>> offer_on_link(Room& room, VoiceLink& link);

//! The others of the channel as the backend lists them now; none when the call fails.
runtime::Task<std::optional<std::set<std::string>>> list_members(Room& room);

//! A "voice.link.*" frame.
runtime::Task<void> on_link_signal(Room& room, const api::VoiceLinkSignal& signal);

//! Asks for the remote candidates of one link id and applies the new ones.
runtime::Task<void> poll_link_candidates(Room& room, std::string link_id);

//! Ends the link of a member who left the channel (the backend hears of it).
runtime::Task<void> end_departed_link(Room& room, std::string peer);

//! The members whose link was up and from whom nothing has arrived for the silence period, and
//! those whose link has not come up in that time since it was built.
std::vector<std::string> silent_members(Room& room, runtime::Clock::time_point now);

//! Closes a link and forgets it everywhere but `links` (the caller erases it).
void close_link(Room& room, VoiceLink& link);

}  // namespace quorvane::media
