/*
 * Converts spans of records into row items ready to draw. Text is put together as standard strings
 * and handed to Qt through qs, colors go through parse_hex_color, and ids are carried along so
 * that a row can be matched to its record. The friend functions share shown_name and
 * friend_online, which keeps the list, its filter, the online count and the empty text in
 * agreement. No changing state is kept here between calls: the time, the selected ids and the
 * cache of role chips come in as arguments.
 */
#include "ui/rows/row_builders.hpp"

#include <algorithm>
#include <array>

#include "records/rules/presence.hpp"
#include "ui/rows/row_text.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace quorvane::ui {

using util::format_date_time;
using util::format_relative_time;
using util::format_time_of_day;

namespace {

// Carries its own spaces, so callers append it bare between two parts. The ban and mute texts in
// build_admin_user_items spell the same mark out in their literals and do not follow a change made
// here.
constexpr std::string_view dot = " · ";

// Both branches are members of f, so the result is a reference into the record and not a copy. It
// is good only while that record lives, so do not pass a temporary.
const std::string& shown_name(const api::Friend& f) { return f.nickname.empty() ? f.display_name : f.nickname; }

// The one online test for friends. The moment is the caller's choice: filter_friends and
// count_online_friends pass the current time, build_friend_items its presence_at.
bool friend_online(const api::Friend& f, std::int64_t now_ms) {
    return api::is_online(f.presence, f.last_seen_at, now_ms);
}

// The status line says what the dot shows: a presence without a word of its own (none,
// "offline", any other text) reads "Online" or "Offline" by the presence rule, and a friend's
// "invisible" is "Offline": only its owner sees that word.
QString friend_presence_label(const api::Friend& f, bool online) {
    static constexpr std::array<std::string_view, 3> worded{"online", "idle", "dnd"};
    if (std::ranges::find(worded, f.presence) != worded.end()) return presence_label(f.presence);
    // Only these two words are passed on. Handing over f.presence itself would let "invisible"
    // through, which presence_label has a word for.
    return presence_label(online ? "online" : "offline");
}

// Suggestions, requests and search results come with a presence and no last-seen time.
bool person_online(std::string_view presence) { return api::is_online(presence, 0, 0); }

// Compares bytes, so callers lower-case both sides first. An empty needle is found in any text,
// which is why the filters test for an empty needle before they call this.
bool contains(std::string_view hay, std::string_view needle) { return hay.find(needle) != std::string_view::npos; }

}  // namespace

// An empty selected_id means that nothing is selected. It is tested apart from the comparison, so
// a record with an empty id would not light up by matching it. The conversation, category and
// channel builders keep the same rule.
std::vector<ServerItem> build_server_items(std::span<const api::Server> servers, std::string_view selected_id) {
    std::vector<ServerItem> out;
    out.reserve(servers.size());
    for (const auto& s : servers) {
        // C++ wants designated fields in the order the struct declares them, here and in the other
        // builders, so reordering an item struct means reordering these lists too. The icon starts
        // empty beside its address, and a server without a name gets "#" as its initial.
        out.push_back({.icon = {}, .icon_url = qs(s.icon_url), .initial = first_upper(s.name, u"#"),
                       .name = qs(s.name), .id = qs(s.server_id),
                       .selected = !selected_id.empty() && s.server_id == selected_id});
    }
    return out;
}

std::vector<ConversationItem> build_conversation_items(std::span<const api::Conversation> conversations,
                                                       std::string_view selected_id) {
    std::vector<ConversationItem> out;
    for (const auto& c : conversations) {
        // Conversations of any other kind get no row, so the result can be shorter than the input
        // and a row's index is not the index of its record. Match rows by id.
        if (c.kind != "group" && c.kind != "direct") continue;
        out.push_back({.id = qs(c.conversation_id),
                       .title = c.is_support ? QStringLiteral("Support") : qs(c.title),
                       .selected = !selected_id.empty() && c.conversation_id == selected_id,
                       .is_support = c.is_support, .unread = c.unread});
    }
    return out;
}

// Returns copies of the records kept, so the result does not depend on the input staying alive.
// The cheap mode tests come first, and text is lowered only for friends who pass them. The filter
// is not trimmed, so a space in it has to match as well.
std::vector<api::Friend> filter_friends(std::span<const api::Friend> friends, int mode, std::string_view filter,
                                        std::int64_t now_ms) {
    const std::string needle = text::to_lower(filter);
    std::vector<api::Friend> out;
    for (const auto& f : friends) {
        if (mode == 1 && !friend_online(f, now_ms)) continue;
        if (mode != 0 && mode != 1 && !f.favorite) continue;
        // A nickname hides the display name in shown_name, so the display name is tested on its
        // own. A friend nicknamed "Bo" with the username "rob7" and the display name "Robert" is
        // kept by "bo", "ROB" and "bert" alike.
        if (!needle.empty() && !contains(text::to_lower(shown_name(f)), needle) &&
            !contains(text::to_lower(f.username), needle) && !contains(text::to_lower(f.display_name), needle)) {
            continue;
        }
        out.push_back(f);
    }
    return out;
}

std::vector<FriendItem> build_friend_items(std::span<const api::Friend> friends, const KeyStates& keys,
                                           std::int64_t now_ms) {
    // Without a separate presence time, both the ages and the online state are judged at now_ms.
    return build_friend_items(friends, keys, now_ms, now_ms);
}

// Two times are at work: now_ms only words how long the friendship has lasted, while presence_at
// decides who is online. A caller can hold presence_at still and the ages go on counting.
std::vector<FriendItem> build_friend_items(std::span<const api::Friend> friends, const KeyStates& keys,
                                           std::int64_t now_ms, std::int64_t presence_at) {
    std::vector<FriendItem> out;
    out.reserve(friends.size());
    for (const auto& f : friends) {
        const std::string& name = shown_name(f);
        std::string detail = "@" + f.username;
        // The status message wins over the shared servers, and with neither the line is the
        // username alone. For "ana" with no message and the servers Chess and Go it reads "@ana ·
        // Chess, Go".
        if (!f.status_message.empty()) {
            detail.append(dot).append(f.status_message);
        } else if (!f.mutual_servers.empty()) {
            detail.append(dot).append(joined(f.mutual_servers, ", "));
        }
        // A friend missing from the map gets an empty key state, the same as one stored with "".
        const auto key = keys.find(f.user_id);
        // Worked out once and used for both the status line and the online flag, so the two rest
        // on the same moment.
        const bool online = friend_online(f, presence_at);
        // The star goes into the name only. The initial is taken from the plain name, so a
        // favorite called "ana" shows "★ ana" with the initial "A".
        out.push_back({
            .initial = avatar_initial(name),
            .name = f.favorite ? QStringLiteral("★ ") + qs(name) : qs(name),
            .status_line = friend_presence_label(f, online) + qs(dot) + QStringLiteral("friends since ") +
                           qs(format_relative_time(f.friends_since, now_ms)),
            .avatar_url = qs(f.avatar_image_url),
            .detail = qs(detail),
            .key_state = key == keys.end() ? QString() : qs(key->second),
            .id = qs(f.user_id),
            .avatar = {},
            .color = parse_hex_color(f.avatar_color),
            .favorite = f.favorite,
            .online = online,
        });
    }
    return out;
}

std::size_t count_online_friends(std::span<const api::Friend> friends, std::int64_t now_ms) {
    // The same test as mode 1 of filter_friends, so for the same friends and time this equals the
    // number of rows that mode gives with an empty filter.
    return static_cast<std::size_t>(std::ranges::count_if(friends, [&](const api::Friend& f) { return friend_online(f, now_ms); }));
}

// Meant for a list that shows no row, which it takes on trust: given friends who do match, it
// would still say that none do.
QString friends_empty_text(std::span<const api::Friend> friends, int mode, std::string_view filter, std::int64_t now_ms) {
    if (friends.empty()) return QStringLiteral("No friends yet. Search above or accept invites.");
    // Runs the mode again without the text. If that leaves anyone, the text emptied the list; if
    // not, the mode did. Mode 0 drops nobody when the text is empty, so the last line is reached
    // only for the online and favorites modes.
    if (!filter_friends(friends, mode, {}, now_ms).empty()) return QStringLiteral("No friends match the filter");
    return mode == 1 ? QStringLiteral("No friends online") : QStringLiteral("No favorite friends");
}

// Rows come from friends alone: a picked id that belongs to none of them adds no row, and the
// picked set is left as it is.
std::vector<GroupPickItem> build_group_pick_items(std::span<const api::Friend> friends,
                                                  const std::set<std::string, std::less<>>& picked) {
    std::vector<GroupPickItem> out;
    out.reserve(friends.size());
    for (const auto& f : friends) {
        out.push_back({.name = qs(f.display_name), .id = qs(f.user_id), .selected = picked.contains(f.user_id)});
    }
    return out;
}

std::vector<BlockedItem> build_blocked_items(std::span<const api::UserBrief> blocked) {
    std::vector<BlockedItem> out;
    out.reserve(blocked.size());
    for (const auto& b : blocked) out.push_back({.name = qs(b.display_name), .id = qs(b.user_id)});
    return out;
}

std::vector<FriendRequestItem> build_request_items(std::span<const api::IncomingFriendRequest> requests,
                                                   std::int64_t now_ms) {
    std::vector<FriendRequestItem> out;
    out.reserve(requests.size());
    for (const auto& r : requests) {
        // The separator is turned into a std::string because a string and a string_view cannot be
        // joined with + here. The subtitle holds the username and the age of the request, while
        // the sender's status message has a field of its own.
        out.push_back({
            .avatar = {},
            .display_name = qs(r.from_display_name),
            .user_id = qs(r.from_user_id),
            .initial = avatar_initial(r.from_display_name),
            .note = qs(r.note),
            .avatar_url = qs(r.from_avatar_image_url),
            .request_id = qs(r.request_id),
            .status_message = qs(r.from_status_message),
            .subtitle = qs("@" + r.from_username + std::string(dot) + format_relative_time(r.sent_at, now_ms)),
            .color = parse_hex_color(r.from_avatar_color),
            .online = person_online(r.presence),
        });
    }
    return out;
}

// These rows have no online flag. The subtitle tells only when the request was sent, so the
// username travels in its own field.
std::vector<OutgoingRequestItem> build_outgoing_request_items(std::span<const api::OutgoingFriendRequest> requests,
                                                              std::int64_t now_ms) {
    std::vector<OutgoingRequestItem> out;
    out.reserve(requests.size());
    for (const auto& r : requests) {
        out.push_back({
            .avatar = {},
            .initial = avatar_initial(r.to_display_name),
            .note = qs(r.note),
            .avatar_url = qs(r.to_avatar_image_url),
            .request_id = qs(r.request_id),
            .subtitle = qs("Sent" + std::string(dot) + format_relative_time(r.sent_at, now_ms)),
            .display_name = qs(r.to_display_name),
            .user_id = qs(r.to_user_id),
            .username = qs(r.to_username),
            .color = parse_hex_color(r.to_avatar_color),
        });
    }
    return out;
}

std::vector<SuggestionItem> build_suggestion_items(std::span<const api::FriendSuggestion> suggestions) {
    std::vector<SuggestionItem> out;
    // Taking more elements from a span than it holds is undefined, hence the smaller of the two
    // counts: 9 suggestions give 6 rows and 4 give 4.
    for (const auto& s : suggestions.first(std::min(suggestions.size(), max_suggestions))) {
        std::string subtitle = "@" + s.username;
        if (!s.mutual_servers.empty()) subtitle.append(dot).append(joined(s.mutual_servers, ", "));
        out.push_back({
            .avatar = {},
            .display_name = qs(s.display_name),
            .initial = avatar_initial(s.display_name),
            .subtitle = qs(subtitle),
            .avatar_url = qs(s.avatar_image_url),
            .user_id = qs(s.user_id),
            .username = qs(s.username),
            .color = parse_hex_color(s.avatar_color),
            .online = person_online(s.presence),
        });
    }
    return out;
}

// The relation and the incoming request id are passed on unchanged, for the row's user to decide
// what to offer. Unlike the suggestions, the results are not cut to a number.
std::vector<PeopleSearchItem> build_people_search_items(std::span<const api::PeopleSearchResult> results) {
    std::vector<PeopleSearchItem> out;
    out.reserve(results.size());
    for (const auto& r : results) {
        std::string subtitle = "@" + r.username;
        if (!r.mutual_servers.empty()) subtitle.append(dot).append(joined(r.mutual_servers, ", "));
        out.push_back({
            .display_name = qs(r.display_name),
            .incoming_request_id = qs(r.incoming_request_id),
            .initial = avatar_initial(r.display_name),
            .subtitle = qs(subtitle),
            .avatar_url = qs(r.avatar_image_url),
            .relation = qs(r.relation),
            .user_id = qs(r.user_id),
            .username = qs(r.username),
            .avatar = {},
            .color = parse_hex_color(r.avatar_color),
            .is_staff = r.is_staff,
            .online = person_online(r.presence),
        });
    }
    return out;
}

std::vector<CategoryItem> build_category_items(std::span<const api::Category> categories, std::string_view chosen_id) {
    std::vector<CategoryItem> out;
    out.reserve(categories.size());
    for (const auto& c : categories) {
        out.push_back({.id = qs(c.category_id), .name = qs(c.name),
                       .selected = !chosen_id.empty() && c.category_id == chosen_id});
    }
    return out;
}

// Gives one kind per call, so a full channel list takes two calls, with voice true and false.
// Every channel lands in exactly one of them, and any type other than "voice" counts as not voice.
std::vector<ChannelItem> build_channel_items(std::span<const api::Channel> channels, bool voice,
                                             std::string_view selected_conversation_id) {
    std::vector<ChannelItem> out;
    for (const auto& c : channels) {
        if ((c.channel_type == "voice") != voice) continue;
        // The row draws the kind mark itself; the label is the name.
        std::string label = c.name;
        // The mark is part of the label text and the muted flag is set as well, so code that needs
        // the bare name should not read it from the label.
        if (c.muted) label.append(" 🔇");
        out.push_back({.category_id = qs(c.category_id), .id = qs(c.conversation_id), .label = qs(label),
                       .selected = !selected_conversation_id.empty() && c.conversation_id == selected_conversation_id,
                       .can_send = c.can_send, .is_announcement = c.is_announcement, .is_voice = voice,
                       .muted = c.muted});
    }
    return out;
}

QList<RoleChipItem> build_role_chip_items(std::span<const api::RoleChip> roles) {
    QList<RoleChipItem> out;
    out.reserve(static_cast<qsizetype>(roles.size()));
    for (const auto& r : roles) out.push_back({.name = qs(r.name), .color = parse_hex_color(r.color)});
    return out;
}

// Uses a cache that lasts for this call only: members in the same list still share chips, but the
// next call builds them again. Pass a cache to the other overload to keep them.
std::vector<MemberItem> build_member_items(std::span<const api::Member> members, std::int64_t now_ms) {
    RoleChipLists chips;
    return build_member_items(members, now_ms, chips);
}

std::vector<MemberItem> build_member_items(std::span<const api::Member> members, std::int64_t now_ms,
                                           RoleChipLists& chips) {
    std::vector<MemberItem> out;
    out.reserve(members.size());
    // No presence word is given, so a member's online state rests on the last-seen time alone.
    for (const auto& m : members) out.push_back(build_member_item(m, api::is_online({}, m.last_seen_at, now_ms), chips));
    return out;
}

// Builds a single row, so one member can be redrawn without the whole list. The caller decides the
// online state and owns the chips cache, which this fills as needed.
MemberItem build_member_item(const api::Member& m, bool online, RoleChipLists& chips) {
    QList<RoleChipItem> roles;
    if (!m.roles.empty()) {
        // The key is the address of the role block, so members who share a block share one chip
        // list: 200 members with the same block convert it once. An entry means something only
        // while its block lives, so the cache must not outlast the blocks.
        auto [at, fresh] = chips.try_emplace(m.roles.block().get());
        // On a first visit try_emplace has put in an empty list, which must be filled before it is
        // read below. The copy into the row is cheap, as Qt lists share their data until one is
        // changed.
        if (fresh) at->second = build_role_chip_items(m.roles);
        roles = at->second;
    }
    // Owning the server comes before any platform role, so an owner who is also a moderator shows
    // "OWNER" in this builder's own colors.
    RoleBadge badge = m.is_owner ? RoleBadge{QStringLiteral("OWNER"), QColor(0xD1, 0xBC, 0x4D), QColor(0x0D, 0x0D, 0x05)}
                                 : role_badge_label(m.platform_role);
    // A bot gets its own badge only where no real one was found. role_badge_label gives empty text
    // for a role without a badge, so a bot that is a moderator keeps "MOD".
    if (m.is_bot && badge.text.size() <= 1) {
        badge = {QStringLiteral("*bot"), parse_hex_color("#4DB884"), QColor(0x05, 0x0D, 0x05)};
    }
    return {
        .roles = std::move(roles),
        .badge = badge.text,
        .name = qs(m.display_name),
        .initial = avatar_initial(m.display_name),
        .avatar_url = qs(m.avatar_image_url),
        .id = qs(m.user_id),
        .avatar = {},
        .color = parse_hex_color(m.avatar_color),
        .badge_color = badge.fill,
        .badge_text_color = badge.text_color,
        .is_bot = m.is_bot,
        .online = online,
    };
}

std::vector<PinnedItem> build_pinned_items(std::span<const api::Message> pinned) {
    std::vector<PinnedItem> out;
    out.reserve(pinned.size());
    for (const auto& m : pinned) {
        // The placeholder stands in only when there is no body. A message with both a body and an
        // attachment shows its body.
        const bool image_only = m.body.empty() && !m.attachment_url.empty();
        out.push_back({.author = qs(m.author_name), .text = image_only ? QStringLiteral("[image]") : qs(m.body),
                       .id = qs(m.id), .time = qs(format_time_of_day(m.sent_at)),
                       .color = parse_hex_color(m.author_avatar_color)});
    }
    return out;
}

std::vector<VoiceParticipantItem> build_voice_participant_items(std::span<const api::UserBrief> participants,
                                                                const std::unordered_map<std::string, float>& gains,
                                                                std::string_view own_user_id) {
    std::vector<VoiceParticipantItem> out;
    out.reserve(participants.size());
    for (const auto& p : participants) {
        if (p.user_id == own_user_id) continue;
        const auto gain = gains.find(p.user_id);
        // A participant without a stored gain plays at 1.0. The map is only looked up and never
        // added to.
        out.push_back({.name = qs(p.display_name), .id = qs(p.user_id),
                       .volume = gain == gains.end() ? 1.0 : static_cast<double>(gain->second)});
    }
    return out;
}

std::vector<ShareSourceItem> build_share_source_items(std::span<const api::ShareSource> sources) {
    // A window goes by its title and its program; windows that still share both are numbered
    // in list order, so no two rows read alike.
    using Key = std::pair<std::string_view, std::string_view>;
    // Counting needs a pass of its own before any label is made: the first of two like windows has
    // to know that a second follows. The keys are views into the sources, so both maps must stay
    // local to this call.
    std::map<Key, int> alike;
    for (const auto& s : sources)
        if (s.kind == api::ShareSource::Kind::Window) ++alike[{s.title, s.owner}];
    std::map<Key, int> numbered;
    std::vector<ShareSourceItem> out;
    out.reserve(sources.size());
    for (const auto& s : sources) {
        // Monitors are neither counted nor numbered, and their program is not shown.
        if (s.kind == api::ShareSource::Kind::Monitor) {
            out.push_back({.id = qs(api::share_source_id(s)), .label = qs(s.title + " — entire screen")});
            continue;
        }
        std::string note = s.owner;
        // Two "Notes" windows of Gedit become "Notes (Gedit, 1)" and "Notes (Gedit, 2)", and a
        // lone one "Notes (Gedit)". With no program the note is the number alone, as in "Notes
        // (1)", or is left out when the title is unique.
        if (alike[{s.title, s.owner}] > 1)
            note += (note.empty() ? "" : ", ") + std::to_string(++numbered[{s.title, s.owner}]);
        const std::string name = note.empty() ? s.title : s.title + " (" + note + ")";
        out.push_back({.id = qs(api::share_source_id(s)), .label = qs(name + " — app window")});
    }
    return out;
}

std::vector<ReportItem> build_report_items(std::span<const api::Report> reports, std::int64_t now_ms) {
    // Built on the first call and kept for later ones. A reason that is not listed here is shown
    // as "Other", so a new one needs an entry to get its own word.
    static const std::map<std::string, QString, std::less<>> reasons{
        {"spam", QStringLiteral("Spam")},
        {"harassment", QStringLiteral("Harassment")},
        {"illegal_content", QStringLiteral("Illegal content")},
    };
    std::vector<ReportItem> out;
    out.reserve(reports.size());
    for (const auto& r : reports) {
        const auto reason = reasons.find(r.reason);
        out.push_back({.time = qs(format_relative_time(r.created_at, now_ms)), .author = qs("@" + r.author_username),
                       .conversation = qs(r.conversation_label), .body = qs(r.message_body),
                       .reason = reason == reasons.end() ? QStringLiteral("Other") : reason->second,
                       .id = qs(r.report_id), .reporter = qs("@" + r.reporter_username)});
    }
    return out;
}

// The search is trimmed as well as lowered, so one made of spaces alone lists every user. It looks
// at the username and the display name, not at the role.
std::vector<AdminUserItem> build_admin_user_items(std::span<const api::AdminUser> users, std::string_view search,
                                                  std::string_view own_username) {
    const std::string needle = text::to_lower(text::trim(search));
    std::vector<AdminUserItem> out;
    for (const auto& u : users) {
        if (!needle.empty() && !contains(text::to_lower(u.username), needle) &&
            !contains(text::to_lower(u.display_name), needle)) {
            continue;
        }
        std::string detail = u.role;
        // An expiry of zero or less means no end. A user with the role "admin", banned for good
        // and muted without end, reads "admin · permanent ban · muted". The times count only while
        // their flag is set.
        if (u.banned) {
            detail += u.ban_expires_at <= 0 ? " · permanent ban"
                                            : " · temp ban · until " + format_date_time(u.ban_expires_at);
        }
        if (u.muted) detail += u.mute_expires_at <= 0 ? " · muted" : " · muted until " + format_date_time(u.mute_expires_at);
        const RoleBadge badge = role_badge_label(u.role);
        out.push_back({.badge = badge.text, .name = qs(u.display_name), .role = qs(u.role), .detail = qs(detail),
                       .id = qs(u.user_id), .username = qs(u.username), .badge_color = badge.fill,
                       .badge_text_color = badge.text_color, .banned = u.banned, .muted = u.muted,
                       .rank_locked = admin_rank_locked(u.role, u.username, own_username)});
    }
    return out;
}

QList<ReactionItem> build_reaction_items(std::span<const api::Reaction> reactions) {
    QList<ReactionItem> out;
    out.reserve(static_cast<qsizetype>(reactions.size()));
    for (const auto& r : reactions) {
        // The row holds its count as an int, hence the narrowing cast.
        out.push_back({.emoji = qs(r.emoji), .count = static_cast<int>(r.count), .reacted = r.reacted_by_me});
    }
    return out;
}

std::vector<QString> quick_reaction_list() {
    // Each entry is a string and not a single QChar, since most of these emoji take two UTF-16
    // units.
    return {QStringLiteral("👍"), QStringLiteral("❤️"), QStringLiteral("😂"),
            QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("🎉")};
}

// The names are copies in the order of the friends, one for each, so an index fits both lists and
// the names may outlive the records.
std::vector<std::string> friend_name_list(std::span<const api::Friend> friends) {
    std::vector<std::string> out;
    out.reserve(friends.size());
    for (const auto& f : friends) out.push_back(shown_name(f));
    return out;
}

// Both comparisons are exact, with no change of case. The role is the platform role, not ownership
// of a server.
bool admin_rank_locked(std::string_view role, std::string_view username, std::string_view own_username) {
    return role == "owner" || username == own_username;
}

AdminUserCard build_admin_user_card(const api::AdminUserInfo* info) {
    // A null info gives a default card. A loaded user's card sets present to true at the end,
    // which lets a reader tell it from an empty one.
    if (info == nullptr) return {};
    const auto& u = *info;
    // The flag is asked first, so an expiry left on a user who is not banned has no effect. Only a
    // time above zero is formatted, and the mute text below follows the same order.
    std::string ban = !u.banned ? "not banned"
                      : u.ban_expires_at > 0 ? "temp ban until " + format_date_time(u.ban_expires_at)
                                             : "permanent ban";
    std::string mute = !u.muted ? "not muted"
                       : u.mute_expires_at > 0 ? "muted until " + format_date_time(u.mute_expires_at)
                                               : "muted";
    // A dash fills in for a last-seen time of zero or less and for an empty server list, while the
    // bio and the status message may stay empty.
    return {.ban_text = qs(ban),
            .bio = qs(u.bio),
            .created_at = qs(format_date_time(u.created_at)),
            .display_name = qs(u.display_name),
            .last_seen = u.last_seen_at > 0 ? qs(format_date_time(u.last_seen_at)) : QStringLiteral("—"),
            .mute_text = qs(mute),
            .role = qs(u.role),
            .servers = u.server_names.empty() ? QStringLiteral("—") : qs(joined(u.server_names, ", ")),
            .status_message = qs(u.status_message),
            .user_id = qs(u.user_id),
            .username = qs(u.username),
            .friend_count = static_cast<int>(u.friend_count),
            .banned = u.banned,
            .muted = u.muted,
            .online = u.online,
            .present = true};
}

}  // namespace quorvane::ui
