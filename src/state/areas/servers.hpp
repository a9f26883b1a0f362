#pragma once
// The servers area: the user's servers, the selected one's live lists, and the forms and windows
// that administer them.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "records/channel_records.hpp"
#include "records/member.hpp"
#include "records/server_records.hpp"
#include "platform/invite_camera.hpp"
#include "state/areas/mono_clock.hpp"
#include "state/member_list_marks.hpp"
#include "state/areas/server_line.hpp"
#include "state/member_places.hpp"
#include "state/member_seen.hpp"
#include "util/shared_column.hpp"
#include "util/shared_list.hpp"

namespace quorvane {

//! The user's servers, the selected one and its live lists, and the forms and windows that
//! administer them. The selected server is kept by id: its record is the entry of `servers`.
//! How many members' presence is kept, and how many rows the window may name as in view.
inline constexpr std::size_t presence_cache_limit = 2000;
inline constexpr std::size_t members_in_view_limit = 200;

//! How long a looked-up presence counts as fresh, as the client ships: rows that come into view
//! with an older one are asked about again (the member presence watch asks for the rows in view
//! as often). The loop's timing sets `AppState::presence_refresh`.
inline constexpr std::chrono::seconds shipped_presence_refresh{30};

//! The presence of each member of `list`, one a row in its order: what the list said, the
//! cache's or what came before for that member, then every look-up since. The snapshots share
//! both as they are.
struct MemberTimes {
    SharedList<api::Member>::Block list = SharedList<api::Member>::empty_block();
    SharedColumn<MemberSeen> last_seen;
    //! The same blocks: told without reading a time.
    bool operator==(const MemberTimes& o) const { return list == o.list && last_seen.same_as(o.last_seen); }
};

//! Why the invite scanner stopped: the camera failed, or the code it read is not a server link.
struct ScanStop {
    bool not_a_link = false;
    platform::ScanFailure camera{};
    bool operator==(const ScanStop&) const = default;
};

struct ServersState {
    std::vector<api::Server> servers;
    std::optional<std::string> selected_server_id;
    //! A server made, joined or named by a link or a notification, shown once the list holds it,
    //! and a channel of it, opened once its channels have come.
    std::optional<std::string> server_to_open;
    std::optional<std::string> channel_to_open;
    //! News of a channel of a server not shown, told once that server's channels give its current
    //! name (the conversation list may keep the name it began with): its conversation id, server
    //! and listed title. No server yet while the channel's own record is asked for it.
    struct NameAwaited {
        std::string conversation_id;
        std::string server_id;
        std::string listed_title;
    };
    std::optional<NameAwaited> notice_awaiting_name;
    std::vector<api::Channel> channels;
    //! Shared with the snapshots block by block: a step that leaves the members alone costs the
    //! window nothing, however large the server.
    SharedList<api::Member> members;
    //! The members' last-seen times beside the list, in its order (`member_times_of` keeps them
    //! for the list there is); a look-up changes one chunk of times, never the member records.
    MemberTimes member_times;
    //! User id -> place in `member_times.list` (its ids, which that block keeps alive).
    MemberPlaces member_places;
    //! The members' presence as looked up, and when it came, for the rows the member column
    //! shows: at most `presence_cache_limit` users, the first looked up going first. A list that
    //! arrives takes its presence from here; a member the cache lets go keeps theirs in
    //! `member_times`.
    struct LookedUp {
        MemberSeen seen;
        MonoClock::time_point at;
    };
    std::map<std::string, LookedUp, std::less<>> presence_cache;
    std::deque<std::string> presence_order;
    //! The member column's rows in view (and a margin), as the window last said.
    std::vector<std::string> members_in_view;
    //! The shown server's member list is to be read again at its next period: a change of a row in
    //! view may have come untold (the list's task holds it too).
    std::shared_ptr<MemberListMarks> untold_members = std::make_shared<MemberListMarks>();
    //! Looked up now, and since when: not asked again meanwhile, unless no answer came within
    //! `AppState::presence_refresh` (a look-up lost on the way holds no row for good).
    std::map<std::string, MonoClock::time_point, std::less<>> presence_asked;
    //! Named by a notice while their look-up was on its way: that answer may have been read before
    //! the change, so they are asked again once it came.
    std::set<std::string, std::less<>> presence_asked_again;
    std::vector<api::Role> roles;
    std::uint32_t my_permissions = 0;
    //! The one line of the server area: a failure, a refusal or a prompt (`is_prompt`).
    std::optional<ServerLine> server_line;

    // The add-server dialog.
    bool add_server_open = false;
    bool invite_qr_shown = false;  // the Invites page shows the invite's QR code
    std::string new_server_name;
    std::string join_code;

    // The invite scanner over the add-server dialog: the latest camera picture (encoded, shared
    // with the snapshots as it is) and what ended the scan.
    bool scan_open = false;
    std::optional<ScanStop> scan_stop;
    std::shared_ptr<const std::vector<std::uint8_t>> scan_frame;

    // The create-channel form.
    bool create_channel_open = false;
    std::string new_channel_name;  // a text channel's already slugified
    bool new_channel_voice = false;
    std::optional<std::string> new_channel_category;
    std::vector<api::Category> channel_categories;

    // The server settings window.
    bool server_settings_open = false;
    std::uint8_t server_settings_tab = 0;
    std::string server_name_input;
    std::string server_description_input;
    std::string custom_slug_input;
    bool confirm_delete_server = false;
    bool server_icon_busy = false;
    bool description_busy = false;
    bool ownership_busy = false;
    bool welcome_channel_busy = false;
    bool invites_paused_busy = false;
    std::optional<api::ServerStats> server_stats;  // of the selected server, once loaded
    //! The server whose deletion runs, and its name for the result.
    std::optional<std::string> deleting_server_id;
    std::string deleting_server_name;

    // Channel administration.
    std::optional<std::string> renaming_channel_id;
    std::string channel_rename_input;
    //! The channel whose deletion waits for confirmation, and the one being deleted.
    std::optional<std::string> confirm_delete_channel_id;
    std::optional<std::string> deleting_channel_id;
    std::optional<std::string> overwrite_channel_id;
    std::optional<std::string> overwrite_role_id;
    //! Role id -> (allow, deny) of the open channel; a role with both empty has no entry.
    std::map<std::string, std::pair<std::uint32_t, std::uint32_t>, std::less<>> overwrites;
    //! One overwrite save at a time, so the backend keeps the last click: the roles changed
    //! while one runs are saved after it, each with its mask as it is then.
    bool overwrite_save_running = false;
    std::vector<std::string> overwrite_saves_waiting;

    // Roles.
    std::string new_role_name;
    std::optional<std::string> editing_role_id;
    std::string role_name_input;
    std::optional<std::string> confirm_delete_role_id;
    std::optional<std::string> role_flyout_id;
    //! Permission masks sent for a role and not yet seen in a delivered role list: a second
    //! switch flip builds on the first instead of on the older delivered mask.
    std::map<std::string, std::uint32_t, std::less<>> pending_role_permissions;
    //! Role grants and revocations under way, by `role_toggle_key`: their chips take no clicks.
    std::set<std::string, std::less<>> pending_role_toggles;
};

//! `member_places` while it is of the member list there is (`follow_member_list` keeps it so).
inline const MemberPlaces* member_places_of_list(const ServersState& s) {
    return s.member_times.list == s.members.block() ? &s.member_places : nullptr;
}

//! The key of one member's role in `pending_role_toggles`.
inline std::string role_toggle_key(std::string_view user_id, std::string_view role_id) {
    std::string key(user_id);
    key += '\n';
    key += role_id;
    return key;
}

}  // namespace quorvane
