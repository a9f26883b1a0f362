// The window root, the profile page and the two settings windows.
#include <QString>

#include <algorithm>
#include <array>
#include <string_view>
#include <cctype>
#include <cmath>

#include "crypto/stores/trust_store.hpp"
#include "records/rules/permissions.hpp"
#include "records/rules/presence.hpp"
#include "state/app_state.hpp"
#include "ui/bridge/window_sync.hpp"
#include "util/invite_link.hpp"
#include "ui/images/image_cache.hpp"
#include "ui/window/main_window_copies.hpp"
#include "ui/qr_image.hpp"
#include "ui/rows/row_text.hpp"
#include "util/count_text.hpp"
#include "util/program_version.hpp"

namespace quorvane::ui {

namespace {

// The gate's threshold as a sound level: what is quieter than it is cut.
QString noise_gate_text(float gate) {
    // At or under 0.0005 the gate counts as off, which also keeps zero away from the logarithm.
    // Above that the level is 20 * log10(gate), rounded: 0.01 gives -40 and "Cuts sound under −40
    // dB", 1.0 gives 0. A negative level is printed as its absolute value behind a typographic
    // minus sign.
    if (gate <= 0.0005f) return QStringLiteral("Off");
    const long db = std::lround(20.0 * std::log10(static_cast<double>(gate)));
    return QStringLiteral("Cuts sound under %1 dB").arg(db < 0 ? QStringLiteral("\u2212") + QString::number(-db) : QString::number(db));
}

// Any value other than the two tested, an empty one included, reads as "Everyone".
QString friend_request_privacy_label(std::string_view value) {
    if (value == "nobody") return QStringLiteral("Nobody");
    if (value == "mutual_servers") return QStringLiteral("Shared servers only");
    return QStringLiteral("Everyone");
}

//! The presence a profile shows: the reported one, or online while the last sign of life is recent.
std::string effective_presence(const api::UserProfile& p, std::int64_t now_ms) {
    // Trimmed and lowered first, so " DND " becomes "dnd" and matches the plain comparisons in
    // `sync_profile`. The lambda takes unsigned char because `std::tolower` is undefined for
    // negative values other than EOF.
    std::string presence = qs(p.presence).trimmed().toStdString();
    std::ranges::transform(presence, presence.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A reported value wins, whatever `last_seen_at` says; the time decides only when the report
    // is blank.
    if (!presence.empty()) return presence;
    return api::is_online({}, p.last_seen_at, now_ms) ? "online" : "offline";
}

//! The profile editor's colour swatches, in the order the page shows them.
constexpr std::array<std::string_view, 8> avatar_swatches{"#3FB36B", "#2E9E6B", "#7FCBA0", "#2F8F57",
                                                          "#A9B85E", "#5FB98C", "#27814F", "#9FD3B5"};

//! The swatch whose text is exactly `color`, or -1.
int swatch_index(std::string_view color) {
    // The comparison is exact, letter case included: "#7FCBA0" gives 2, "#7fcba0" gives -1.
    const auto it = std::ranges::find(avatar_swatches, color);
    return it == avatar_swatches.end() ? -1 : static_cast<int>(it - avatar_swatches.begin());
}

// No notice gives an empty text and no error, so writing both on each pass also clears a notice
// that has gone.
QString notice_text(const std::optional<Notice>& n) { return n ? qs(n->text) : QString(); }
bool notice_is_error(const std::optional<Notice>& n) { return n && n->error; }

// A linear search on the member that `id` points to, so one function serves channels and roles.
// Null for an empty `wanted` or no match; the pointer goes into `items` and must not outlive it.
template <class T, class Id>
const T* find_by(const std::vector<T>& items, Id T::* id, const std::optional<std::string>& wanted) {
    if (!wanted) return nullptr;
    for (const auto& item : items) {
        if (item.*id == *wanted) return &item;
    }
    return nullptr;
}

}  // namespace

// The version line and the quick reactions do not depend on a snapshot, so they are written here
// once and not in the sync steps.
WindowSync::WindowSync(MainWindow& window, std::shared_ptr<ImageShelf> shelf)
    : window_(window), images_(std::move(shelf)) {
    window_.user_settings()->write_about_version_line(QStringLiteral("Quorvane v") + qs(util::program_version));
    window_.conversation()->quick_reactions_model().apply(quick_reaction_list());
}

// The clock is stored first because the steps below read `now_ms_`. A part absent from the
// snapshot is skipped and its view keeps what it showed. `image_store` must be set even when those
// parts are absent, as `sync_root` dereferences it. The two-way fields follow after the other
// writes.
void WindowSync::sync_main_window(const UiSnapshot& s) {
    now_ms_ = s.now_ms;
    sync_root(s);
    if (s.home) sync_home_views(*s.home, s.lists, s.image_store);
    if (s.profile) sync_profile(*s.profile, *s.image_store);
    if (s.account) sync_account(*s.account, *s.image_store);
    if (s.server_settings) sync_server_settings(*s.server_settings, s.lists, s.image_store);
    write_two_way(s);
}

// One index serves the value, its mark and the `TwoWay` enumerator, so their orders must match. An
// entry without a value leaves the window's field alone, whereas an empty text is written.
void WindowSync::write_two_way(const UiSnapshot& s) {
    for (std::size_t i = 0; i < two_way_count; ++i) {
        if (s.two_way[i]) window_.write_two_way(static_cast<TwoWay>(i), qs(*s.two_way[i]), s.two_way_marks[i]);
    }
}

void WindowSync::sync_root(const UiSnapshot& s) {
    auto& w = window_;
    copy_fields(w, s);
    auto& search = *w.search();
    copy_fields(search, s);
    std::vector<QString> hits;
    for (const auto& text : s.message_search_results) hits.push_back(qs(text));
    search.message_search_results_model().apply(std::move(hits));
    w.conversation()->write_chat_scroll_request(static_cast<int>(s.chat_scroll_request));
    const ImageStore& store = *s.image_store;
    w.write_image_viewer_open(s.image_viewer_key.has_value());
    // Closing writes an empty address, so the window does not hold on to the last picture.
    w.write_image_viewer_image(s.image_viewer_key ? images_.url_for(store, *s.image_viewer_key) : QString());
    sync_invite_scan(s);
    w.write_join_server_initial(first_upper(s.join_server_name, u"#"));
    w.write_join_server_icon(images_.url_for(store, s.join_server_icon_key));
}

// Each camera picture is decoded once, when a new one arrives; one that does not decode blanks
// the preview until the next good one.
void WindowSync::sync_invite_scan(const UiSnapshot& s) {
    auto& w = *window_.home();
    w.write_scan_invite_open(s.scan_open);
    w.write_scan_invite_status(qs(s.scan_error));
    if (s.scan_frame == scan_frame_bytes_) return;
    // Remembered before decoding, so a frame that fails is not decoded again on the next pass. No
    // frame gives a null image, which empties the preview.
    scan_frame_bytes_ = s.scan_frame;
    const QImage image = s.scan_frame ? decode_image(*s.scan_frame) : QImage();
    w.write_scan_invite_preview(image.isNull() ? QString() : images_.url_for_image(QStringLiteral("scan"), image));
}

// Loading and error are written before the early return, so they change even when there is no
// profile to show.
void WindowSync::sync_profile(const ProfileSnapshot& snap, const ImageStore& store) {
    auto& w = *window_.profile();
    w.write_profile_loading(snap.loading);
    w.write_profile_error(qs(snap.error.value_or(std::string())));
    if (!snap.profile) return;  // a failed load keeps the card it showed
    const api::UserProfile& p = *snap.profile;
    // An empty own id never counts as a match, so two empty ids do not make a profile the user's
    // own.
    const bool own = !snap.own_user_id.empty() && snap.own_user_id == p.user_id;
    const std::string presence = effective_presence(p, now_ms_);
    w.write_profile_user_id(qs(p.user_id));
    w.write_profile_username(qs(p.username));
    w.write_profile_display_name(qs(p.display_name));
    w.write_profile_initial(avatar_initial(p.display_name));
    w.write_profile_color(parse_hex_color(p.avatar_color));
    w.write_profile_avatar(images_.url_for(store, p.avatar_image_url));
    w.write_profile_is_online(presence == "online");
    w.write_profile_is_idle(presence == "idle");
    w.write_profile_is_dnd(presence == "dnd");
    w.write_profile_presence_label(presence_label(presence));
    w.write_profile_status_message(qs(p.status_message));
    w.write_profile_activity(qs(p.activity));
    w.write_profile_activity_icon(qs(p.activity_icon));
    w.write_profile_bio(qs(p.bio));
    w.write_profile_is_staff(p.is_staff);
    w.write_profile_has_banner(!p.profile_banner_url.empty());
    w.write_profile_banner(images_.url_for(store, p.profile_banner_url));
    w.write_profile_can_support_dm(p.can_support_dm && !own);
    w.write_profile_is_friend(p.is_friend);
    w.write_profile_is_favorite(p.favorite);
    w.write_profile_relation(qs(p.relation));
    w.write_profile_request_id(qs(p.request_id));
    w.write_profile_friend_request_pending(snap.friend_request_pending);
    // Either sign is enough to mark the profile as the user's own: equal ids, or the relation
    // "self", which still works while `own_user_id` is empty.
    w.write_profile_is_other(!own && p.relation != "self");
    // The snapshot's block list decides, not the loaded profile, so a new block shows without
    // loading the profile again.
    w.write_profile_is_blocked(std::ranges::any_of(snap.blocked_users, [&](const api::UserBrief& b) { return b.user_id == p.user_id; }));
    w.write_profile_block_confirm(snap.block_confirm_user == p.user_id);
    w.write_profile_mutual_servers_line(
        p.mutual_servers.empty() ? QString() : qs("Servers in common: " + joined(p.mutual_servers, ", ")));
    // The member's roles show only for a member of the selected server.
    const bool in_server = snap.selected_server_name && snap.member;
    // Written before the return, so the flag goes off while the title and chips below keep their
    // last values. The lines after the return dereference the server name and the member, which is
    // why both must be present.
    w.write_profile_has_server_role(in_server);
    if (!in_server) return;
    w.write_profile_server_role_title(qs("Role in " + *snap.selected_server_name));
    w.write_profile_member_is_owner(snap.member->is_owner);
    const QList<RoleChipItem> chips = build_role_chip_items(snap.member->roles);
    w.profile_member_roles_model().apply(std::vector<RoleChipItem>(chips.begin(), chips.end()));
}

void WindowSync::sync_account(const AccountSnapshot& a, const ImageStore& store) {
    auto& w = *window_.user_settings();
    copy_fields(w, a);
    const auto& me = a.own_user;
    w.write_account_initial(avatar_initial(me.display_name));
    // The colour being edited, not the saved one, is shown, so the page previews a choice; a
    // colour outside the swatches gives index -1.
    w.write_account_color(parse_hex_color(a.profile_edit_color));
    w.write_profile_edit_color_index(swatch_index(a.profile_edit_color));
    w.write_profile_save_status(notice_text(a.profile_save_status));
    w.write_profile_save_status_error(notice_is_error(a.profile_save_status));
    w.write_account_avatar(images_.url_for(store, a.own_user.avatar_image_url));
    w.write_account_has_avatar(!a.own_user.avatar_image_url.empty());
    w.write_password_status(a.password_status ? qs(a.password_status->text) : QString());
    w.write_password_status_error(a.password_status && a.password_status->error);
    const RoleBadge badge = role_badge_label(me.role);
    w.write_account_badge(badge.text);
    w.write_account_badge_color(badge.fill);
    w.write_account_badge_text_color(badge.text_color);
    w.write_friend_request_privacy_label(friend_request_privacy_label(me.friend_request_privacy));
    w.write_own_presence_label(presence_label(me.presence_status));
    w.bots_model().apply(build_bot_items(a.bots));
    w.write_bot_status(notice_text(a.bot_status));
    w.write_bot_status_error(notice_is_error(a.bot_status));
    w.input_devices_model().apply(build_device_items(a.input_devices, a.input_device));
    w.output_devices_model().apply(build_device_items(a.output_devices, a.output_device));
    w.write_noise_gate_text(noise_gate_text(a.noise_gate));
    w.write_privacy_status(notice_text(a.privacy_status));
    w.write_privacy_status_error(notice_is_error(a.privacy_status));
}

void WindowSync::sync_server_settings(const ServerSettingsSnapshot& ss, const ListParts& lists, const StorePtr& store_ptr) {
    const ImageStore& store = *store_ptr;
    const auto& channels = *lists.channels;
    const auto& roles = *lists.roles;
    auto& w = *window_.server_settings();
    copy_fields(w, ss);
    const auto& s = ss.server;
    const std::string none;
    w.write_server_settings_initial(first_upper(s.name, u"#"));
    w.write_server_settings_icon(images_.url_for(store, s.icon_url));
    // The slug part is optional: with the slug "lab" the summary ends in " · /lab".
    std::string summary = text::counted(channels.size(), "channel", "channels") + " · " + text::counted(lists.members->size(), "member", "members");
    if (!s.custom_slug.empty()) summary += " · /" + s.custom_slug;
    w.write_server_settings_summary(qs(summary));
    // The state says which kind the line is; its words do not ("Slug already taken").
    w.write_server_settings_status_is_error(ss.server_error.has_value() && !ss.status_is_prompt);
    w.write_server_settings_can_manage_channels((ss.my_permissions & api::permission::manage_channels) != 0);
    w.write_server_settings_has_several_channels(channels.size() >= 2);
    // `value_or` returns a new string; binding it to a const reference keeps it alive to the end
    // of the function.
    const std::string& renaming = ss.renaming_channel_id.value_or(none);
    const std::string& overwrites_id = ss.overwrite_channel_id.value_or(none);
    if (settings_channels_built_.changed(lists.channels, renaming, overwrites_id)) {
        w.server_settings_channels_model().apply(build_channel_edit_items(channels, renaming, overwrites_id));
    }
    // Null when no channel is chosen or the chosen one is not in the list; the name is then
    // cleared.
    const auto* overwritten = find_by(channels, &api::Channel::conversation_id, ss.overwrite_channel_id);
    w.write_overwrites_channel_name(overwritten ? qs(overwritten->name) : QString());
    const std::string& target = ss.overwrite_role_id.value_or(none);
    // The role list and the grid take the same `target`, so both speak of the same role.
    w.server_settings_overwrite_roles_model().apply(build_overwrite_target_items(roles, ss.overwrites, target));
    w.overwrite_grid_model().apply(build_overwrite_grid(ss.overwrites, target));
    // Each flag tests its own bits of `my_permissions`, so one right does not imply another here.
    w.write_server_settings_can_manage_roles((ss.my_permissions & api::permission::manage_roles) != 0);
    w.write_server_settings_can_kick((ss.my_permissions & api::permission::kick_members) != 0);
    const std::string& flyout = ss.role_list_member_id.value_or(none);
    // The members page is the window's: while it is closed a large server's members cost no rows.
    if (!ss.open) {
        // The first argument records open or closed. Closing clears the rows once, and further
        // passes while closed do nothing; opening again differs in that argument and so rebuilds
        // them.
        if (settings_members_built_.changed(false, {}, {}, {}, {}, {})) w.server_settings_members_model().apply({});
    } else if (settings_members_built_.changed(true, lists.members, lists.roles, flyout, store_ptr,
                                               ss.pending_role_toggles)) {
        const auto pending = [&](std::string_view user, std::string_view role) {
            // The key is made from user and role together, so a pending toggle concerns one role
            // of one member.
            return ss.pending_role_toggles.contains(role_toggle_key(user, role));
        };
        auto members = build_member_manage_items(*lists.members, grantable_roles(roles), flyout, pending);
        for (auto& m : members) RowTraits<MemberManageItem>::fill_images(m, [&](const QString& k) { return images_.url_for(store, k); });
        w.server_settings_members_model().apply(std::move(members));
    }
    w.role_list_model().apply(build_role_list_items(roles, ss.editing_role_id.value_or(none)));
    // Without an edited role the colour text is left as it was.
    const auto* edited = find_by(roles, &api::Role::role_id, ss.editing_role_id);
    if (edited) w.write_editing_role_color(qs(edited->color));
    // Position 0 marks the default role; the null test comes first, so no edited role gives false.
    w.write_editing_role_is_default(edited != nullptr && edited->position == 0);
    w.editing_role_permissions_model().apply(edited ? build_role_permission_items(*edited) : std::vector<RolePermissionItem>{});
    w.write_role_delete_confirm(ss.role_delete_confirm_id.has_value());
    w.write_server_invite_qr(ss.show_invite_qr ? invite_qr(s.invite_code) : QString());
}

// An empty code returns before the remembered one is touched, so going back to the earlier code
// reuses its picture.
QString WindowSync::invite_qr(const std::string& code) {
    if (code.empty()) return {};
    // Drawn once per code: the same picture keeps its address, so the page does not reload it.
    if (code != invite_qr_code_) {
        // The code is stored before rendering, so one that cannot be rendered leaves an empty
        // address and is not tried again until the code changes.
        invite_qr_code_ = code;
        const auto image = render_qr_image(util::invite_link(code));
        invite_qr_url_ = image ? images_.url_for_image(QStringLiteral("invite-qr"), *image) : QString();
    }
    return invite_qr_url_;
}

}  // namespace quorvane::ui
