#pragma once
// The rows of the home screen's and the admin console's lists, built from snapshot records. Each
// builder is a pure function: one row per kept record, in the input's order.
#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/admin_records.hpp"
#include "records/call_media.hpp"
#include "records/channel_records.hpp"
#include "records/conversation_records.hpp"
#include "records/friend_records.hpp"
#include "records/member_records.hpp"
#include "records/message_records.hpp"
#include "records/people_records.hpp"
#include "records/report_bot_records.hpp"
#include "records/request_records.hpp"
#include "records/server_records.hpp"
#include "records/user_records.hpp"
#include "ui/window/main_window_rows.hpp"

namespace quorvane::ui {

//! A user's key trust as the rows show it: "verified", "changed", or "" (undecided, unknown).
using KeyStates = std::map<std::string, std::string, std::less<>>;


std::vector<ServerItem> build_server_items(std::span<const api::Server> servers, std::string_view selected_id);
std::vector<ConversationItem> build_conversation_items(std::span<const api::Conversation> conversations,
                                                       std::string_view selected_id);
//! Mode 0 all, 1 online, any other favorites; then the lower-cased text against the shown name,
//! the username and the display name.
std::vector<api::Friend> filter_friends(std::span<const api::Friend> friends, int mode, std::string_view filter,
                                        std::int64_t now_ms);
//! Who is online is judged at `presence_at` (now, unless the server link is down).
std::vector<FriendItem> build_friend_items(std::span<const api::Friend> friends, const KeyStates& keys,
                                           std::int64_t now_ms, std::int64_t presence_at);
std::vector<FriendItem> build_friend_items(std::span<const api::Friend> friends, const KeyStates& keys,
                                           std::int64_t now_ms);
//! The friends online by the presence their records hold, which follows every presence notice.
std::size_t count_online_friends(std::span<const api::Friend> friends, std::int64_t now_ms);
//! What the friends list says while it shows no row: that there are no friends, none online or
//! among the favorites (the tab shown), or none the filter matches.
QString friends_empty_text(std::span<const api::Friend> friends, int mode, std::string_view filter, std::int64_t now_ms);
std::vector<GroupPickItem> build_group_pick_items(std::span<const api::Friend> friends,
                                                  const std::set<std::string, std::less<>>& picked);
std::vector<BlockedItem> build_blocked_items(std::span<const api::UserBrief> blocked);
std::vector<FriendRequestItem> build_request_items(std::span<const api::IncomingFriendRequest> requests,
                                                   std::int64_t now_ms);
std::vector<OutgoingRequestItem> build_outgoing_request_items(std::span<const api::OutgoingFriendRequest> requests,
                                                              std::int64_t now_ms);
//! How many friend suggestions the friends panel shows: the first ones of the list.
inline constexpr std::size_t max_suggestions = 6;
std::vector<SuggestionItem> build_suggestion_items(std::span<const api::FriendSuggestion> suggestions);
std::vector<PeopleSearchItem> build_people_search_items(std::span<const api::PeopleSearchResult> results);
std::vector<CategoryItem> build_category_items(std::span<const api::Category> categories, std::string_view chosen_id);
std::vector<ChannelItem> build_channel_items(std::span<const api::Channel> channels, bool voice,
                                             std::string_view selected_conversation_id);
std::vector<MemberItem> build_member_items(std::span<const api::Member> members, std::int64_t now_ms);
//! The chips of each list of role chips the members share, made once for all the rows that show it.
using RoleChipLists = std::unordered_map<const void*, QList<RoleChipItem>>;
std::vector<MemberItem> build_member_items(std::span<const api::Member> members, std::int64_t now_ms,
                                           RoleChipLists& chips);
//! One member's row; `online` from the member's last-seen time as the column knows it.
MemberItem build_member_item(const api::Member& member, bool online, RoleChipLists& chips);
QList<RoleChipItem> build_role_chip_items(std::span<const api::RoleChip> roles);
std::vector<PinnedItem> build_pinned_items(std::span<const api::Message> pinned);
//! One row per other member of the room, with the gain the speaker plays them at: the user's own
//! row is left out, as nobody hears themselves.
std::vector<VoiceParticipantItem> build_voice_participant_items(std::span<const api::UserBrief> participants,
                                                                const std::unordered_map<std::string, float>& gains,
                                                                std::string_view own_user_id);
//! The picker's rows: the id the session finds the source by, and for the user the title, with a
//! window's program and, where windows still read alike, their number: "Notes (Gedit, 2)".
std::vector<ShareSourceItem> build_share_source_items(std::span<const api::ShareSource> sources);
std::vector<ReportItem> build_report_items(std::span<const api::Report> reports, std::int64_t now_ms);
std::vector<AdminUserItem> build_admin_user_items(std::span<const api::AdminUser> users, std::string_view search,
                                                  std::string_view own_username);
QList<ReactionItem> build_reaction_items(std::span<const api::Reaction> reactions);
std::vector<QString> quick_reaction_list();
//! Each friend's shown name: the nickname when set, else the display name.
std::vector<std::string> friend_name_list(std::span<const api::Friend> friends);

//! The admin console's detail card of a loaded user; the empty card without one.
AdminUserCard build_admin_user_card(const api::AdminUserInfo* info);
//! No staff action is offered on the owner's account nor on one's own, in the list or the detail.
bool admin_rank_locked(std::string_view role, std::string_view username, std::string_view own_username);

}  // namespace quorvane::ui
