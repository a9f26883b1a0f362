#pragma once
// The UI side of the road: writes a snapshot into the main window's properties and models. Every
// property of a present block is written on every snapshot (a setter that sees the same value does
// nothing); an absent block leaves its properties as they were; list models take their rows as a
// diff, except those built from list parts: they are built again only when a part, or a small
// value beside it, is not what they were last built from. The constant texts and rows are
// written once, at construction. UI thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "ui/bridge/live_stream.hpp"
#include "ui/bridge/snapshot.hpp"
#include "ui/images/image_provider.hpp"
#include "ui/rows/message_rows.hpp"
#include "ui/window/main_window.hpp"

namespace quorvane::ui {

struct SeenTimes;

//! The inputs a model was last built from: list parts (compared as objects) and the small values
//! beside them. Holding the parts keeps their objects alive, so a new part is never mistaken for
//! one shown before.
template <class... T>
struct BuiltFrom {
    std::optional<std::tuple<T...>> last;
    //! True, and remembered, when `now` differs from the last inputs.
    bool changed(T... now) {
        auto inputs = std::make_tuple(std::move(now)...);
        if (last == inputs) return false;
        last = std::move(inputs);
        return true;
    }
};

class WindowSync {
public:
    //! Writes the texts and rows that never change (the about line, the quick reactions) once.
    WindowSync(MainWindow& window, std::shared_ptr<ImageShelf> shelf);

    void sync_main_window(const UiSnapshot& s);
    ImageResolver& images() { return images_; }
    //! Reads the call's share feed again between snapshots (the frame and the statistics).
    void refresh_live_stream();
    //! A call's share feed is shown and should be read on a timer.
    std::optional<std::chrono::milliseconds> live_stream_period() const { return live_stream_.reading_period(); }

private:
    void sync_root(const UiSnapshot& s);
    void sync_profile(const ProfileSnapshot& p, const ImageStore& store);
    void sync_account(const AccountSnapshot& a, const ImageStore& store);
    using StorePtr = std::shared_ptr<const ImageStore>;
    void sync_server_settings(const ServerSettingsSnapshot& s, const ListParts& lists, const StorePtr& store);
    void sync_home_views(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store);
    // The phases of the home screen.
    SidebarSection sync_lists(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store);
    // The lists of the first phase, one each.
    SidebarSection sync_section(const HomeSnapshot& h, const ListParts& lists);
    void sync_server_list(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store);
    void sync_conversation_list(const HomeSnapshot& h, const ListParts& lists);
    void sync_friend_lists(const HomeSnapshot& h, const ListParts& lists, const ImageStore& store, std::int64_t now);
    void sync_channel_list(const HomeSnapshot& h, const ListParts& lists);
    void sync_admin_lists(const HomeSnapshot& h, const ListParts& lists, std::int64_t now);
    void sync_own_user(const HomeSnapshot& h, const ImageStore& store);
    void sync_conversation(const HomeSnapshot& h, const ListParts& lists, SidebarSection section, const ImageStore& store);
    void sync_messages(const HomeSnapshot& h, const StorePtr& store);
    void sync_composer(const HomeSnapshot& h, const ListParts& lists);
    void sync_composer_extras(const HomeSnapshot& h);
    void sync_members_panel(const HomeSnapshot& h, const ListParts& lists, const StorePtr& store);
    // The member groups: online, offline, bots.
    using MemberModels = std::array<MemberRowModel*, 3>;
    MemberModels member_models();
    //! Moves the rows of the members whose group turned since the times shown, when they are few;
    //! false, with nothing moved, when they are too many.
    bool move_turned_members(const MemberModels& models, const SeenTimes& seen, const MemberTimes& times, std::int64_t now);
    //! The groups built afresh of `part`.
    void show_member_groups(const MemberModels& models, const Part<api::Member>& part, const SeenTimes& seen,
                            const ImageStore& store, std::int64_t now);
    //! `member_places_` for the rows the three member models show, of a list of `members`.
    void place_members(const MemberModels& models, std::size_t members);
    void sync_call(const HomeSnapshot& h);
    void write_two_way(const UiSnapshot& s);
    void sync_invite_scan(const UiSnapshot& s);
    //! The address of the invite's QR picture; "" without a code or when it cannot be drawn.
    QString invite_qr(const std::string& code);

    MainWindow& window_;
    //! The time of the snapshot being written (`UiSnapshot::now_ms`).
    std::int64_t now_ms_ = 0;
    ImageResolver images_;
    MessageRowCache message_rows_;
    LiveStreamView live_stream_;
    std::shared_ptr<const ImageStore> message_images_;  // the store the message rows last took pictures from
    std::shared_ptr<const std::vector<std::uint8_t>> composer_image_bytes_;  // the bytes last decoded
    int composer_voice_note_ms_ = -1;  // their length when they are a voice note
    std::shared_ptr<const std::vector<std::uint8_t>> scan_frame_bytes_;  // the camera picture last decoded
    std::string invite_qr_code_;  // the code whose QR was drawn last, and its picture's address
    QString invite_qr_url_;
    // The models built from list parts, with what each was built from.
    BuiltFrom<Part<api::Server>, std::string, StorePtr> servers_built_;  // with the selected server
    BuiltFrom<Part<api::Channel>, std::string> channels_built_;          // with the open conversation
    BuiltFrom<Part<api::Friend>, std::set<std::string, std::less<>>> group_pick_built_;  // with the picked friends
    BuiltFrom<Part<api::AdminUser>, std::string, std::string> admin_users_built_;      // with the search and own name
    BuiltFrom<Part<api::Conversation>, std::string> conversations_built_;              // with the open conversation
    // The member lists also change when a member's last sign of life grows old: built again then.
    BuiltFrom<Part<api::Member>, StorePtr> members_built_;
    std::int64_t members_valid_until_ = 0;
    // Where each member of the part the last pass was built from stands: its group model and row
    // (empty until a change of presence needs it).
    Part<api::Member> member_rows_from_;
    std::vector<std::pair<std::uint8_t, std::uint32_t>> member_places_;
    // The members' times the groups were last sorted by: a new column of times moves only the rows
    // of members whose online flag turned.
    MemberTimes member_times_shown_;
    BuiltFrom<Part<api::Channel>, std::string, std::string> settings_channels_built_;  // with the rename and overwrite ids
    BuiltFrom<bool, Part<api::Member>, Part<api::Role>, std::string, StorePtr, std::set<std::string, std::less<>>>
        settings_members_built_;  // while the window is open, with the open flyout and the grants under way
};

}  // namespace quorvane::ui
