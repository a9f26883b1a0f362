#pragma once
// The desktop services on Qt: the open-file dialog runs on the UI thread, however it is asked
// for, and the device lists come from Qt Multimedia's.
#include <QString>

#include <memory>

#include "media/devices/audio_device_list.hpp"
#include "platform/desktop.hpp"

namespace quorvane::ui {

class QtDesktop : public platform::Desktop {
public:
    //! Create on the UI thread, after the application object.
    explicit QtDesktop(media::DeviceLayer layer = media::DeviceLayer::BringUpNow);
    ~QtDesktop() override;
    void pick_file(platform::FileFilter filter, platform::FileAnswer answer) override;
    std::vector<platform::AudioDeviceInfo> audio_inputs() const override;
    std::vector<platform::AudioDeviceInfo> audio_outputs() const override;
    std::optional<platform::ForegroundActivity> detect_activity() const override;

private:
    std::unique_ptr<media::AudioDeviceList> devices_;
};

//! The dialog's filter text: "Images (*.png *.jpg *.jpeg)".
QString dialog_filter(const platform::FileFilter& filter);

//! Where the dialog opens: the user's pictures folder when it exists, else the home folder (not
//! the folder the client happened to be started from).
QString dialog_start_folder();

}  // namespace quorvane::ui
