// The open conversation: its header and security line, its messages and the composer.
#include <algorithm>
#include <span>

#include "media/wav_clip.hpp"
#include "records/rules/presence.hpp"
#include "ui/bridge/user_gains.hpp"
#include "ui/bridge/window_sync.hpp"
#include "ui/rows/message_rows.hpp"
#include "ui/rows/row_text.hpp"
#include "ui/window/main_window_copies.hpp"
#include "util/mentions.hpp"
#include "util/time_text.hpp"

namespace quorvane::ui {

namespace {

// Looks up an optional key: a missing key and a missing entry both give null, so callers test one
// pointer. The result points into `map` and holds only while that map is alive and keeps the
// entry.
template <class Map>
const typename Map::mapped_type* find_in(const Map& map, const std::optional<std::string>& key) {
    if (!key) return nullptr;
    const auto it = map.find(*key);
    return it == map.end() ? nullptr : &it->second;
}

// Null when nothing is open or its id is not among `channels`. `sync_conversation` then keeps a
// channel kind hidden, while `sync_composer` takes null as leave to send.
const api::Channel* open_channel(const HomeSnapshot& h, const std::vector<api::Channel>& channels) {
    if (!h.selected_conversation_id) return nullptr;
    const auto it = std::ranges::find(channels, *h.selected_conversation_id, &api::Channel::conversation_id);
    return it == channels.end() ? nullptr : &*it;
}

// A peer with no entry counts as not ready, as does a conversation without a peer.
bool link_ready(const HomeSnapshot& h) {
    const bool* ready = find_in(h.peer_link_ready, h.dm_peer_id);
    return ready != nullptr && *ready;
}

// The lifetime is looked up in seconds by conversation id: 604800 / 86400 = 7, hence "7d".
QString disappear_label(const HomeSnapshot& h) {
    const std::int64_t* ttl = find_in(h.disappear_seconds, h.selected_conversation_id);
    if (ttl == nullptr) return QStringLiteral("Disappear: off");
    switch (*ttl) {
        case 3600: return QStringLiteral("Disappear: 1h");
        case 86400: return QStringLiteral("Disappear: 24h");
        case 604800: return QStringLiteral("Disappear: 7d");
        default: return QStringLiteral("Disappear: off");
    }
}

}  // namespace

// `section` must be the value `sync_section` returned, not `h.section`: a selected server turns
// the direct section into the server one, and the visibility test depends on that. The else
// branches write empty values because the window would otherwise keep what the last conversation
// left there.
void WindowSync::sync_conversation(const HomeSnapshot& h, const ListParts& lists, SidebarSection section,
                                   const ImageStore& store) {
    auto& w = *window_.conversation();
    copy_fields(w, h);
    const std::string kind = h.selected_conversation_kind.value_or("");
    const bool open = h.selected_conversation_id.has_value();
    const api::Channel* channel = open_channel(h, *lists.channels);
    // A channel shows only beside its own server: another server's stays behind until opened.
    w.write_chat_visible(open && ((section == SectionDirect && (kind == "group" || kind == "direct")) ||
                                (section == SectionServer && (kind == "voice" || kind == "channel") && channel)));
    const api::Friend* peer = nullptr;
    // A peer who is not in the friend list and a conversation without a peer both leave `peer`
    // null; the chat then shows the "#" initial, offline and no picture.
    if (h.dm_peer_id) {
        const auto& friends = *lists.friends;
        const auto it = std::ranges::find(friends, *h.dm_peer_id, &api::Friend::user_id);
        if (it != friends.end()) peer = &*it;
    }
    w.write_chat_conversation_id(open ? qs(*h.selected_conversation_id) : QString());
    w.write_chat_peer_not_friend(peer == nullptr);
    w.write_chat_title(h.conversation_title ? qs(*h.conversation_title) : QStringLiteral("Chat"));
    if (peer != nullptr) {
        // The nickname wins over the display name, here and in the name of the code question
        // below.
        w.write_chat_peer_initial(avatar_initial(peer->nickname.empty() ? peer->display_name : peer->nickname));
        w.write_chat_peer_color(parse_hex_color(peer->avatar_color));
        // While the server link is down its last word on the friend stands, as in the lists.
        w.write_chat_peer_online(api::is_online(
            peer->presence, peer->last_seen_at, api::presence_time(h.server_link_down, h.server_link_lost_at, now_ms_)));
        w.write_chat_peer_avatar(images_.url_for(store, h.peer_avatar_key));
    } else {
        w.write_chat_peer_initial(QStringLiteral("#"));
        w.write_chat_peer_online(false);
        w.write_chat_peer_avatar({});
    }
    const bool direct = kind == "direct";
    const bool ready = link_ready(h);
    w.write_chat_is_direct(direct);
    w.write_chat_link_ready(h.dm_peer_id.has_value() && ready);
    if (direct) {
        w.write_chat_security_line(qs(h.link_pill));
        // `number` is non-null only when `dm_peer_id` has a value, because `find_in` returns null
        // for an empty key. The test for `comparing` relies on this: it checks `number` first and
        // then dereferences `dm_peer_id`.
        const std::string* number = find_in(h.peer_safety_number, h.dm_peer_id);
        w.write_chat_safety_number(number ? qs(*number) : QString());
        const std::string* key = find_in(h.peer_key_state, h.dm_peer_id);
        w.write_chat_key_state(key ? qs(*key) : QString());
        // The comparison shows only the code it was asked for, and only while the link shows it.
        const bool comparing = number && !h.comparing_code.empty() && h.comparing_code_peer == *h.dm_peer_id &&
                               h.comparing_code == *number;
        w.write_chat_verify_open(comparing);
        // For a peer outside the friend list the conversation title stands in as the name; for the
        // name Ana the question reads "Does Ana see the same code?".
        const std::string name = peer ? (peer->nickname.empty() ? peer->display_name : peer->nickname)
                                      : h.conversation_title.value_or(std::string());
        w.write_chat_verify_question(comparing ? qs("Does " + name + " see the same code?") : QString());
    } else {
        w.write_chat_security_line({});
        w.write_chat_safety_number({});
        w.write_chat_key_state({});
        w.write_chat_verify_open(false);
        w.write_chat_verify_question({});
    }
    w.write_chat_disappear_label(disappear_label(h));
    w.write_chat_can_call(!h.call && direct);
    w.write_chat_is_channel(kind == "voice" || kind == "channel");
    w.write_chat_channel_muted(channel != nullptr && channel->muted);
    const bool voice_or_group = kind == "voice" || kind == "group";
    w.write_chat_is_voice_or_group(voice_or_group);
    // Two empty optionals compare equal, so `joined_voice_id` is tested for a value before the
    // comparison.
    w.write_chat_voice_joined(voice_or_group && h.joined_voice_id && h.joined_voice_id == h.selected_conversation_id);
    QStringList names;
    for (const auto& p : h.voice_participants) names.push_back(qs(p.display_name));
    w.write_voice_participant_names(names.join(QStringLiteral(", ")));
    w.voice_participants_model().apply(build_voice_participant_items(h.voice_participants, gains_of(h), h.own_user.user_id));
}

// Builds the rows from `h.messages` and the peer's live ones, then resolves their pictures. When
// layout, image store and row count all match, the touched rows are set one by one; otherwise the
// whole list is applied and the store remembered for the next comparison.
void WindowSync::sync_messages(const HomeSnapshot& h, const StorePtr& store) {
    MessageViewer viewer{.user_id = h.own_user.user_id, .username = h.own_user.username,
                         .display_name = h.own_user.display_name, .staff = h.own_user.is_staff,
                         .conversation_kind = h.selected_conversation_kind.value_or(""), .menu_id = h.message_menu_id};
    std::span<const api::Message> live;
    if (const auto* l = find_in(h.live_messages, h.dm_peer_id)) live = *l;
    const auto built = message_rows_.build(h.messages, live, viewer, now_ms_);
    const auto with_images = [&](MessageItem r) {
        r.avatar = images_.url_for(*store, r.avatar_key);
        // A voice note's attachment is no picture, so it leaves before the picture lookup, and its
        // `image_loading` stays as built.
        if (r.attachment_url.isEmpty() || r.voice_note) return r;
        r.attachment_image = images_.url_for(*store, r.attachment_url);
        // Loading ends either way: with a picture at hand, or with an address listed in
        // `failed_images`. Without the second test a failed picture would go on showing as
        // loading.
        if (!r.attachment_image.isEmpty() || h.failed_images.contains(r.attachment_url.toStdString())) r.image_loading = false;
        return r;
    };
    auto& model = window_.conversation()->messages_model();
    // The same rows in the same places and the same pictures: only the touched rows can differ.
    if (built.same_layout && store == message_images_ && model.rows().size() == built.rows.size()) {
        for (const std::size_t i : built.touched) model.set_row(i, with_images(built.rows[i]));
        return;
    }
    message_images_ = store;
    std::vector<MessageItem> rows;
    rows.reserve(built.rows.size());
    for (const auto& r : built.rows) rows.push_back(with_images(r));
    mark_waiting_rows(rows, live, h.outbox_marks);
    model.apply(std::move(rows));
}

void WindowSync::sync_composer(const HomeSnapshot& h, const ListParts& lists) {
    auto& w = *window_.conversation();
    const bool editing = h.editing_message_id.has_value();
    const api::Channel* channel = open_channel(h, *lists.channels);
    const bool can_send = channel == nullptr || channel->can_send;
    QString placeholder = editing ? QStringLiteral("Edit message...")
                          : !can_send ? QStringLiteral("Only staff can post in announcements")
                                      : QStringLiteral("Type a message...");
    // The link matters to direct chats alone. Its placeholder is set last and so wins over the
    // editing and the announcement texts.
    const bool ready = h.selected_conversation_kind != "direct" || link_ready(h);
    if (!ready) placeholder = QStringLiteral("Waiting for secure channel…");
    w.write_composer_editing(editing);
    w.write_composer_placeholder(placeholder);
    w.write_composer_send_label(editing ? QStringLiteral("Save") : QStringLiteral("Send"));
    w.write_composer_enabled(can_send && ready);
    std::vector<QString> suggestions;
    for (const auto& s : h.composer_suggestions) suggestions.push_back(qs(s));
    w.composer_suggestions_model().apply(std::move(suggestions));
    const auto typing = util::typing_line(h.typing_users);
    w.write_typing_line(qs(typing.value_or("")));
    w.write_composer_link_status(qs(h.link_warning));
}

void WindowSync::sync_composer_extras(const HomeSnapshot& h) {
    auto& w = *window_.conversation();
    w.write_composer_replying(h.reply_line.has_value());
    const auto& bytes = h.composer_image_bytes;
    w.write_composer_image_pending(bytes != nullptr);
    // Read once per attachment: a voice note's length, else the picture; bytes that do not decode
    // leave the last picture.
    if (bytes && bytes != composer_image_bytes_) {
        // Pointers are compared, not contents, so one attachment is decoded once however often
        // this runs. Remembering it before decoding also keeps bytes that fail from being tried
        // again.
        composer_image_bytes_ = bytes;
        // -1 stands for no voice note, 0 for a voice note whose length cannot be read.
        composer_voice_note_ms_ = -1;
        if (h.composer_voice_note) {
            if (const auto clip = media::read_wav_clip(*bytes); clip && clip->rate > 0 && clip->channels > 0) {
                // Two bytes per sample and channel: one channel with 96000 bytes at rate 48000
                // gives 48000 frames, and 48000 * 1000 / 48000 = 1000 ms. The test above rules out
                // dividing by zero; the cap of 86'400'000 ms, one day, keeps the result within an
                // int.
                const auto frames = clip->pcm.size() / (2u * clip->channels);
                composer_voice_note_ms_ = static_cast<int>(std::min<std::uint64_t>(frames * 1000u / clip->rate, 86'400'000u));
            } else {
                composer_voice_note_ms_ = 0;
            }
        } else {
            const QImage image = decode_image(*bytes);
            if (!image.isNull()) w.write_composer_image(images_.url_for_image(QStringLiteral("composer"), image));
        }
    }
    // Forgetting the pointer makes the same bytes, attached again later, count as new.
    if (!bytes) {
        composer_image_bytes_.reset();
        composer_voice_note_ms_ = -1;
    }
    w.write_composer_voice_note_ms(composer_voice_note_ms_);
}

}  // namespace quorvane::ui
