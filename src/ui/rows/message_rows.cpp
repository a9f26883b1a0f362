#include "ui/rows/message_rows.hpp"

#include <algorithm>
#include <ranges>
#include <set>

#include "ui/rows/row_builders.hpp"
#include "ui/rows/row_text.hpp"
#include "util/mentions.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace quorvane::ui {

namespace {

const QColor& system_color() {
    static const QColor c = parse_hex_color("#4DB884");
    return c;
}

//! "pinged just now", "pinged 5m ago", "pinged Mar 5": the words in lower case, a date as written.
QString ping_caption(std::int64_t sent_at, std::int64_t now_ms) {
    const std::string age = util::format_relative_time(sent_at, now_ms);
    return qs("pinged " + (age == "Just now" ? std::string("just now") : age));
}

struct Walk {
    std::optional<std::string> day;
    std::optional<std::string> author;
};

MessageItem separator_row(const api::Message& m, const std::string& day) {
    MessageItem row;
    row.body = qs(day);
    row.id = qs("date-sep-" + m.id);
    row.avatar_color = system_color();
    row.is_system = true;
    return row;
}

MessageItem call_row(const api::Message& m, const MessageViewer& v) {
    const bool mine = m.author_id == v.user_id;
    MessageItem row;
    row.author_id = qs(m.author_id);
    row.body = qs(m.body);
    row.id = qs(m.id);
    row.avatar_color = system_color();
    row.deleted = m.deleted && (v.staff || mine);
    row.can_delete = !m.deleted && v.staff;
    row.can_purge = v.staff && m.deleted;
    row.encrypted = m.encrypted;
    row.is_system = true;
    row.mine = mine;
    return row;
}

std::vector<std::string> viewer_names(const MessageViewer& v) {
    std::vector<std::string> names;
    for (const auto* n : {&v.display_name, &v.username}) {
        if (!text::trim(*n).empty()) names.push_back(*n);
    }
    return names;
}

MessageItem message_row(const api::Message& m, const MessageViewer& v, const std::vector<std::string>& names,
                        bool grouped, std::int64_t now_ms) {
    const bool mine = m.author_id == v.user_id;
    const bool shown_deleted = m.deleted && (v.staff || mine);
    MessageItem row;
    row.attachment_url = qs(m.attachment_url);
    row.author_id = qs(m.author_id);
    row.author_initial = avatar_initial(m.author_name);
    row.author_name = qs(m.author_name);
    row.avatar_key = qs(m.author_avatar_image_url);
    row.id = qs(m.id);
    row.time = qs(util::format_time_of_day(m.sent_at) + (m.edited ? " (edited)" : ""));
    if (m.reply_to) row.reply_line = qs("↩ " + m.reply_to->author_name + ": " + m.reply_to->snippet);
    row.avatar_color = parse_hex_color(m.author_avatar_color);

    if (m.deleted) {
        // Everyone sees the same placeholder; its author and staff also see what text is kept.
        row.body = qs(shown_deleted && !m.body.empty() ? m.body + " (deleted)" : std::string("(deleted)"));
    } else {
        row.reactions = build_reaction_items(m.reactions);
        row.voice_note = !m.attachment_url.empty() && m.body == voice_note_marker;
        if (!row.voice_note) row.body = qs(m.body);
        row.has_attachment = !m.attachment_url.empty();
        row.image_loading = row.has_attachment && !row.voice_note;
    }
    if (!m.deleted) {
        row.mentions_me = mentions::match_mentioned_members(m.body, names);
        const bool many = v.conversation_kind == "group" || v.conversation_kind == "channel";
        row.mentions_everyone = many && mentions::mentions_everyone(m.body);
        if (row.mentions_me || row.mentions_everyone) {
            row.ping = ping_caption(m.sent_at, now_ms);
        }
    }
    row.deleted = m.deleted;
    row.can_delete = !m.deleted && (v.staff || mine);
    row.can_edit = mine && !m.deleted;
    row.can_purge = v.staff && m.deleted;
    row.can_react = !m.deleted;
    row.can_report = !mine && !m.deleted;
    row.encrypted = m.encrypted;
    row.grouped = grouped;
    row.author_is_bot = m.author_is_bot;
    row.mine = mine;
    row.highlighted = v.menu_id && *v.menu_id == m.id;
    // In a direct conversation only what came through its encryption speaks for the peer.
    row.unsealed = v.conversation_kind == "direct" && !m.sealed && !m.deleted;
    return row;
}

//! The rows of one message (a separator when its day starts, then its row), advancing the walk.
void add_message(std::vector<MessageItem>& out, const api::Message& m, std::string day, const MessageViewer& v,
                 const std::vector<std::string>& names, Walk& walk, std::int64_t now_ms) {
    if (!walk.day || *walk.day != day) {
        out.push_back(separator_row(m, day));
        walk.day = std::move(day);
        walk.author.reset();
    }
    if (m.kind == "call") {
        out.push_back(call_row(m, v));
        walk.author.reset();
        return;
    }
    const bool grouped = walk.author && *walk.author == m.author_id;
    walk.author = m.author_id;
    out.push_back(message_row(m, v, names, grouped, now_ms));
}

void add_rows(std::vector<MessageItem>& out, std::span<const api::Message> messages, const MessageViewer& v,
              const std::vector<std::string>& names, Walk& walk, std::int64_t now_ms) {
    for (const auto& m : messages) add_message(out, m, util::format_day_separator(m.sent_at, now_ms), v, names, walk, now_ms);
}

std::string viewer_key(const MessageViewer& v) {
    return v.user_id + '\x1f' + v.username + '\x1f' + v.display_name + '\x1f' + (v.staff ? "1" : "0") + '\x1f' +
           v.conversation_kind + '\x1f' + (v.menu_id ? "m" + *v.menu_id : std::string());
}

}  // namespace

namespace {

// A live message older than the newest stored one: it came over the link and its stored copy
// never arrived (its sender stopped first), while later messages did.
template <class Stored>
bool live_out_of_place(const Stored& stored, std::span<const api::Message> live, auto&& sent_at) {
    if (live.empty() || stored.empty()) return false;
    const std::int64_t newest = sent_at(stored.back());
    return std::ranges::any_of(live, [&](const api::Message& m) { return m.sent_at < newest; });
}

// The stored and the live messages by their own times; stored first among equal times.
std::vector<api::Message> merged_by_time(std::span<const api::Message> stored, std::span<const api::Message> live) {
    std::vector<api::Message> all(stored.begin(), stored.end());
    all.insert(all.end(), live.begin(), live.end());
    std::ranges::stable_sort(all, {}, &api::Message::sent_at);
    return all;
}

}  // namespace

std::vector<MessageItem> build_message_items(std::span<const api::Message> stored, std::span<const api::Message> live,
                                             const MessageViewer& viewer, std::int64_t now_ms) {
    std::vector<MessageItem> out;
    out.reserve(stored.size() + live.size() + 8);
    const auto names = viewer_names(viewer);
    Walk walk;
    if (live_out_of_place(stored, live, [](const api::Message& m) { return m.sent_at; })) {
        add_rows(out, merged_by_time(stored, live), viewer, names, walk, now_ms);
        return out;
    }
    add_rows(out, stored, viewer, names, walk, now_ms);
    add_rows(out, live, viewer, names, walk, now_ms);
    return out;
}

int MessageRowCache::day_number(std::string day) {
    const auto it = std::ranges::find(days_, day);
    if (it != days_.end()) return static_cast<int>(it - days_.begin());
    days_.push_back(std::move(day));
    return static_cast<int>(days_.size()) - 1;
}

const MessageList& empty_message_list() {
    static const MessageList empty = std::make_shared<const std::vector<MessagePtr>>();
    return empty;
}

namespace {

// The walk as the rows of the last build left it, as `add_message` walks on.
Walk walk_from(const std::vector<std::string>& days, int day, const std::string* author) {
    return Walk{day < 0 ? std::nullopt : std::optional<std::string>(days[static_cast<std::size_t>(day)]),
                author ? std::optional<std::string>(*author) : std::nullopt};
}

// A kept row's "pinged …" age, which moves with the clock; true when it changed.
bool refresh_ping(MessageItem& row, const api::Message& m, std::int64_t now_ms) {
    if (!row.mentions_me && !row.mentions_everyone) return false;
    QString ping = ping_caption(m.sent_at, now_ms);
    if (ping == row.ping) return false;
    row.ping = std::move(ping);
    return true;
}

}  // namespace

//! One build: what it was given, and the walk over the stored messages without building rows.
struct MessageRowCache::Pass {
    const std::vector<MessagePtr>& stored;
    std::span<const api::Message> live;
    const MessageViewer& viewer;
    std::vector<std::string> names;
    std::int64_t now_ms;
    std::vector<Entry> next{};
    std::vector<bool> kept{};  // the rows built last time for that message still hold
    Walked walk{};
    std::size_t at = 0;     // the rows of the stored messages
    std::size_t shift = 0;  // an older page put above: the messages of the last build follow it
    bool same_layout = false;
};

MessageRowCache::Result MessageRowCache::build(const MessageList& stored_list, std::span<const api::Message> live,
                                               const MessageViewer& viewer, std::int64_t now_ms) {
    const std::vector<MessagePtr>& stored = stored_list ? *stored_list : *empty_message_list();
    if (live_out_of_place(stored, live, [](const MessagePtr& m) { return m->sent_at; }))
        return build_afresh(stored, live, viewer, now_ms);
    forget_on_new_date_or_viewer(viewer, now_ms);
    Pass pass{stored, live, viewer, viewer_names(viewer), now_ms};
    walk(pass);
    std::vector<std::size_t> touched;
    if (pass.same_layout) touched = update_in_place(pass);
    else lay_out_again(pass);
    entries_ = std::move(pass.next);
    held_ = stored_list ? stored_list : empty_message_list();
    return {rows_, pass.same_layout, std::move(touched)};
}

// Rare: the rows are built afresh, each message in its place, and nothing is kept.
MessageRowCache::Result MessageRowCache::build_afresh(const std::vector<MessagePtr>& stored,
                                                      std::span<const api::Message> live, const MessageViewer& viewer,
                                                      std::int64_t now_ms) {
    std::vector<api::Message> plain;
    plain.reserve(stored.size());
    for (const auto& m : stored) plain.push_back(*m);
    entries_.clear();
    stored_rows_ = 0;
    held_ = empty_message_list();
    rows_ = build_message_items(plain, live, viewer, now_ms);
    return {rows_, false, {}};
}

// Day texts ("Today", "Yesterday") move with the date, and every row with the viewer.
void MessageRowCache::forget_on_new_date_or_viewer(const MessageViewer& viewer, std::int64_t now_ms) {
    std::string date = util::format_date_time(now_ms).substr(0, 10);
    std::string key = viewer_key(viewer);
    if (date == date_key_ && key == viewer_key_) return;
    entries_.clear();
    rows_.clear();
    days_.clear();
    stored_rows_ = 0;
    date_key_ = std::move(date);
    viewer_key_ = std::move(key);
}

// Where each stored message's rows go and whether the rows built last time still hold.
void MessageRowCache::walk(Pass& pass) {
    const auto& stored = pass.stored;
    pass.next.reserve(stored.size());
    pass.kept.assign(stored.size(), false);
    pass.same_layout = pass.live.empty() && stored_rows_ == rows_.size();
    if (!entries_.empty() && stored.size() > entries_.size() &&
        stored[stored.size() - entries_.size()].get() == entries_.front().message)
        pass.shift = stored.size() - entries_.size();
    Walked& walk = pass.walk;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const api::Message* m = stored[i].get();
        const Entry* old = i >= pass.shift && i - pass.shift < entries_.size() ? &entries_[i - pass.shift] : nullptr;
        const bool same_record = old != nullptr && old->message == m;
        // A record seen last time is not read again: its day and kind are the entry's, and on a
        // long conversation reading every record would bring all of them into the cache.
        Entry e{m,
                walk,
                same_record ? old->day : day_number(util::format_day_separator(m->sent_at, pass.now_ms)),
                pass.at,
                1,
                same_record && old->pings,
                same_record ? old->call : m->kind == "call"};
        pass.kept[i] = same_record && old->before == walk;
        if (walk.day != e.day) {
            ++e.count;
            walk = {e.day, nullptr};
        }
        walk.author = e.call ? nullptr : &m->author_id;
        pass.same_layout = pass.same_layout && old != nullptr && old->start == e.start && old->count == e.count;
        pass.at += e.count;
        pass.next.push_back(std::move(e));
    }
    pass.same_layout = pass.same_layout && pass.next.size() == entries_.size();
}

// The message's own row comes last of its rows.
void MessageRowCache::build_rows(std::vector<MessageItem>& out, Entry& e, const Pass& pass) {
    Walk w = walk_from(days_, e.before.day, e.before.author);
    add_message(out, *e.message, days_[static_cast<std::size_t>(e.day)], pass.viewer, pass.names, w, pass.now_ms);
    e.pings = out.back().mentions_me || out.back().mentions_everyone;
}

// Every row stays at its index: the changed messages' rows are built again, and the kept rows
// with a ping get their age.
std::vector<std::size_t> MessageRowCache::update_in_place(Pass& pass) {
    std::vector<std::size_t> touched;
    for (std::size_t i = 0; i < pass.next.size(); ++i) {
        Entry& e = pass.next[i];
        if (pass.kept[i]) {
            // Only a row with a ping is looked at: the rows are large, and reading each one's
            // flags would bring every row of a long conversation into the cache.
            if (e.pings && refresh_ping(rows_[e.start + e.count - 1], *e.message, pass.now_ms))
                touched.push_back(e.start + e.count - 1);
            continue;
        }
        std::vector<MessageItem> fresh;
        build_rows(fresh, e, pass);
        for (std::size_t k = 0; k < fresh.size(); ++k) {
            rows_[e.start + k] = std::move(fresh[k]);
            touched.push_back(e.start + k);
        }
    }
    return touched;
}

// The rows move: the kept ones are taken over from the last build, the others built, and the
// live messages follow.
void MessageRowCache::lay_out_again(Pass& pass) {
    std::vector<MessageItem> rows;
    rows.reserve(pass.at + pass.live.size() + 8);
    for (std::size_t i = 0; i < pass.next.size(); ++i) {
        Entry& e = pass.next[i];
        if (pass.kept[i]) {
            const Entry& old = entries_[i - pass.shift];
            for (std::size_t k = 0; k < old.count; ++k) rows.push_back(std::move(rows_[old.start + k]));
            if (e.pings) refresh_ping(rows.back(), *e.message, pass.now_ms);
            continue;
        }
        build_rows(rows, e, pass);
    }
    stored_rows_ = rows.size();
    Walk w = walk_from(days_, pass.walk.day, pass.walk.author);
    add_rows(rows, pass.live, pass.viewer, pass.names, w, pass.now_ms);
    rows_ = std::move(rows);
}

void mark_waiting_rows(std::vector<MessageItem>& rows, std::span<const api::Message> live,
                       const std::map<std::string, status::OutboxMark, std::less<>>& marks) {
    if (marks.empty()) return;
    // A photo and its caption are one entry: its last row (the caption) carries the mark.
    std::set<std::string_view> marked;
    for (const auto& m : std::views::reverse(live)) {
        if (!m.copy_id || !marked.insert(*m.copy_id).second) continue;
        const auto mark = marks.find(*m.copy_id);
        if (mark == marks.end()) continue;
        const QString id = qs(m.id);
        const auto row = std::ranges::find(rows, id, &MessageItem::id);
        if (row == rows.end()) continue;
        row->outbox_id = qs(*m.copy_id);
        row->outbox_mark = qs(mark->second.text);
        row->outbox_refused = mark->second.refused;
    }
}

std::vector<ImageRequest> message_image_requests(std::span<const api::Message> messages) {
    std::vector<ImageRequest> out;
    out.reserve(messages.size() * 2);
    for (const auto& m : messages) {
        out.push_back({m.attachment_url, m.att_key, m.att_nonce});
        out.push_back({m.author_avatar_image_url, std::nullopt, std::nullopt});
    }
    return out;
}

}  // namespace quorvane::ui
