#pragma once
// The UI side of the road: writes a snapshot into the main window's properties and models. Every
// property of a present block is written on every snapshot (a setter that sees the same value does
// nothing); an absent block leaves its properties as they were; list models take their rows as a
// diff; the constant texts and rows are written once, at construction. UI thread only.
#include <functional>
#include <memory>

#include "ui/bridge/snapshot.hpp"
#include "ui/images/image_provider.hpp"
#include "ui/rows/message_rows.hpp"
#include "ui/window/main_window.hpp"

namespace quorvane::ui {

class WindowSync {
public:
    //! Writes the texts and rows that never change (the about line, the quick reactions) once.
    WindowSync(MainWindow& window, std::shared_ptr<ImageShelf> shelf);

    void sync_main_window(const UiSnapshot& s);
    ImageResolver& images() { return images_; }

private:
    void sync_root(const UiSnapshot& s);
    void sync_profile(const ProfileSnapshot& p, const ImageStore& store);
    void sync_account(const AccountSnapshot& a, const ImageStore& store);
    void sync_server_settings(const ServerSettingsSnapshot& s, const ImageStore& store);
    void sync_home_views(const HomeSnapshot& h, const std::shared_ptr<const ImageStore>& store);
    // The phases of the home screen.
    SidebarSection sync_lists(const HomeSnapshot& h, const ImageStore& store);
    void sync_conversation(const HomeSnapshot& h, SidebarSection section, const ImageStore& store);
    void sync_messages(const HomeSnapshot& h, const std::shared_ptr<const ImageStore>& store);
    void sync_composer(const HomeSnapshot& h, const ImageStore& store);
    void sync_composer_extras(const HomeSnapshot& h);
    void sync_members_panel(const HomeSnapshot& h, const ImageStore& store);
    void sync_call(const HomeSnapshot& h);
    void write_two_way(const UiSnapshot& s);
    void sync_invite_scan(const UiSnapshot& s);
    //! The address of the invite's QR picture; "" without a code or when it cannot be drawn.
    QString invite_qr(const std::string& code);

    MainWindow& window_;
    ImageResolver images_;
    MessageRowCache message_rows_;
    std::shared_ptr<const ImageStore> message_images_;  // the store the message rows last took pictures from
    std::shared_ptr<const std::vector<std::uint8_t>> composer_image_bytes_;  // the bytes last decoded
    std::shared_ptr<const std::vector<std::uint8_t>> scan_frame_bytes_;  // the camera picture last decoded
    std::string invite_qr_code_;  // the code whose QR was drawn last, and its picture's address
    QString invite_qr_url_;
};

}  // namespace quorvane::ui
