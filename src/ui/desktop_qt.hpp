#pragma once
// The desktop services on Qt: the open-file dialog runs on the UI thread, however it is asked
// for, and the device lists come from the device layer, handed in (Qt Multimedia's, loaded when
// first asked).
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "platform/desktop.hpp"

class QQuickWindow;

namespace quorvane::ui {

class FileDialogHost;

//! The device lists, read from any thread.
struct DeviceLists {
    std::function<std::vector<platform::AudioDeviceInfo>()> inputs;
    std::function<std::vector<platform::AudioDeviceInfo>()> outputs;
};

//! The open-file dialog is QtQuick.Dialogs' FileDialog (the platform theme's own where it has
//! one, Qt Quick's otherwise), modal to `window` and made at the first request.
class QtDesktop : public platform::Desktop {
public:
    //! Create on the UI thread, after the application object; `window` is one an engine made.
    QtDesktop(DeviceLists devices, QQuickWindow* window);
    void pick_file(platform::FileFilter filter, platform::FileAnswer answer) override;
    std::vector<platform::AudioDeviceInfo> audio_inputs() const override;
    std::vector<platform::AudioDeviceInfo> audio_outputs() const override;
    std::optional<platform::ForegroundActivity> detect_activity() const override;

private:
    DeviceLists devices_;
    QPointer<FileDialogHost> dialogs_;  // the window's, living on the UI thread
};

//! The dialog's filter text: "Images (*.png *.jpg *.jpeg)".
QString dialog_filter(const platform::FileFilter& filter);

//! Where the dialog opens: the user's pictures folder when it exists, else the home folder (not
//! the folder the client happened to be started from).
QString dialog_start_folder();

}  // namespace quorvane::ui
