// The members panel: its width, and the member rows in their three groups, moved one by one when
// only a few members' presence turned.
#include <algorithm>
#include <limits>

#include "crypto/stores/settings_record.hpp"
#include "records/rules/presence.hpp"
#include "ui/bridge/window_sync.hpp"

namespace quorvane::ui {

//! The members' presence: the column beside the list when it is this list's, else the records'
//! own last-seen times.
struct SeenTimes {
    const std::vector<api::Member>& members;
    const SharedColumn<MemberSeen>* column;  // null: the records' own
    MemberSeen operator()(std::size_t i) const { return column ? (*column)[i] : MemberSeen{members[i].last_seen_at}; }
};

namespace {

SeenTimes seen_times(const Part<api::Member>& part, const MemberTimes& times) {
    const bool beside = times.list.get() == part.items.get() && times.last_seen.size() == part->size();
    return {*part, beside ? &times.last_seen : nullptr};
}

//! The first time after `now` at which a member's online flag turns: until then the member lists
//! built at `now` stay right.
std::int64_t presence_valid_until(const SeenTimes& seen, std::int64_t now) {
    std::int64_t until = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < seen.members.size(); ++i) {
        // What the backend said of a member holds whatever the time.
        const MemberSeen known = seen(i);
        const std::int64_t t = known.last_seen_at;
        if (known.said != MemberSaid::nothing || t <= 0 || t > until - api::recent_activity_ms) continue;
        const std::int64_t turns = t + api::recent_activity_ms;
        if (turns > now) until = turns;
    }
    return until;
}

//! The group a member's row stands in: 0 online, 1 offline, 2 bots.
std::uint8_t member_group(bool is_bot, bool online) { return is_bot ? 2 : online ? 0 : 1; }

std::uint8_t member_group(const api::Member& m, const MemberSeen& seen, std::int64_t now) {
    return member_group(m.is_bot, seen_online(seen, now));
}

//! The panel is shown at the width the user dragged and the file keeps: one range for both.
void write_panel_width(HomeArea& w, float pos) {
    const float width = pos < 100.0f ? 28.0f : std::clamp(pos, crypto::members_min_width, crypto::members_max_width);
    w.write_members_panel_width(static_cast<double>(width));
    w.write_members_panel_collapsed(width <= 32.0f);
}

}  // namespace

void WindowSync::sync_members_panel(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store_ptr) {
    write_panel_width(*window_.home(), h.members_panel_pos);
    const Part<api::Member>& part = lists.members;
    const std::int64_t now = api::presence_time(h.server_link_down, h.server_link_lost_at, now_ms_);
    const bool changed = members_built_.changed(part, store_ptr);
    const bool times_changed = !(lists.member_times == member_times_shown_);
    if (!changed && !times_changed && now < members_valid_until_) return;
    const SeenTimes seen = seen_times(part, lists.member_times);
    const MemberModels models = member_models();
    // The same list with other times, or the time passing: only the members whose online flag
    // turned move, each row to its place in the other group, when they are few.
    const bool models_show_part = std::ranges::all_of(models, [&](const MemberRowModel* m) { return m->list() == part.items; });
    if (!changed && seen.column != nullptr && seen_times(member_rows_from_, member_times_shown_).column != nullptr &&
        models_show_part && move_turned_members(models, seen, lists.member_times, now))
        return;
    show_member_groups(models, part, seen, *store_ptr, now);
    member_times_shown_ = lists.member_times;
}

WindowSync::MemberModels WindowSync::member_models() {
    auto& w = *window_.home();
    return {&w.members_online_model(), &w.members_offline_model(), &w.members_bots_model()};
}

bool WindowSync::move_turned_members(const MemberModels& models, const SeenTimes& seen, const MemberTimes& times,
                                     std::int64_t now) {
    const auto& members = seen.members;
    if (member_places_.size() != members.size()) place_members(models, members.size());
    std::vector<std::size_t> turned;
    const auto check = [&](std::size_t i) {
        if (member_places_[i].first != member_group(members[i], seen(i), now)) turned.push_back(i);
    };
    if (now >= members_valid_until_) {
        for (std::size_t i = 0; i < members.size(); ++i)
            if (member_places_[i].first == 0) check(i);
    }
    times.last_seen.each_change_since(member_times_shown_.last_seen, check);
    std::ranges::sort(turned);
    turned.erase(std::ranges::unique(turned).begin(), turned.end());
    constexpr std::size_t moved_one_by_one = 32;
    if (turned.size() > moved_one_by_one) return false;
    for (const std::size_t i : turned) {
        const auto [from, row] = member_places_[i];
        const std::uint8_t to = member_group(members[i], seen(i), now);
        models[from]->remove_row(row);
        // Its row in the other group: after the members before it there; the rows after it
        // in either group shift by one.
        std::uint32_t at = 0;
        for (std::size_t j = 0; j < i; ++j) at += member_places_[j].first == to ? 1 : 0;
        for (std::size_t j = i + 1; j < members.size(); ++j) {
            auto& [group, place] = member_places_[j];
            if (group == from) --place;
            else if (group == to) ++place;
        }
        member_places_[i] = {to, at};
        models[to]->insert_row(at, {.member = &members[i], .online = to == 0});
    }
    window_.home()->write_members_online_count(models[0]->rowCount());
    members_valid_until_ = presence_valid_until(seen, now);
    member_times_shown_ = times;
    return true;
}

void WindowSync::show_member_groups(const MemberModels& models, const Part<api::Member>& part, const SeenTimes& seen,
                                    const ImageStore& store, std::int64_t now) {
    auto& w = *window_.home();
    const auto& members = *part;
    members_valid_until_ = presence_valid_until(seen, now);
    w.write_member_count(static_cast<int>(members.size()));

    // The rows are made when the column asks for them, from the list itself: here each member
    // gets its group and each picture its address, asked for once (members share a few, and most
    // have none). The models then tell the rows that changed since the list before. The groups go
    // to the models as they are, each with room for every member: none grows by copies, and of a
    // large server's fresh memory only what a group fills is touched.
    auto pictures = std::make_shared<MemberPictures>();
    std::array<std::vector<MemberRowModel::Place>, 3> groups;  // online, offline, bots, each in the list's order
    for (auto& group : groups) group.reserve(members.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
        const api::Member& m = members[i];
        if (const std::string& key = m.avatar_image_url; !key.empty() && !pictures->contains(key))
            pictures->emplace(key, images_.url_for(store, key));
        const bool online = seen_online(seen(i), now);
        groups[member_group(m.is_bot, online)].push_back({.member = &m, .online = online});
    }
    w.write_members_online_count(static_cast<int>(groups[0].size()));
    const MemberRowModel::Pictures shared_pictures = std::move(pictures);
    for (std::size_t g = 0; g < groups.size(); ++g) models[g]->show(part.items, std::move(groups[g]), shared_pictures);
    member_rows_from_ = part;
    // Where each member's row stands is worked out when a change of presence first asks.
    member_places_.clear();
}

void WindowSync::place_members(const MemberModels& models, std::size_t members) {
    member_places_.assign(members, {0, 0});
    for (std::size_t g = 0; g < models.size(); ++g) {
        const auto rows = static_cast<std::size_t>(models[g]->rowCount());
        for (std::size_t r = 0; r < rows; ++r)
            member_places_[models[g]->member_at(r)] = {static_cast<std::uint8_t>(g), static_cast<std::uint32_t>(r)};
    }
}

}  // namespace quorvane::ui
