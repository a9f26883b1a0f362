#pragma once
// What the client needs from the desktop session that only the UI thread may do or know: the
// open-file dialog and the audio devices; and the application in the foreground. The network
// side asks through this interface and never waits on the UI thread: a dialog's answer comes
// back through a callback, and the device lists are the ones the device layer keeps current.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio_input.hpp"

namespace quorvane::platform {

//! The one named filter of an open-file dialog: "Images" with "png", "jpg", "jpeg".
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

//! The application the user is in: its name, a second text, and the text of its icon.
struct ForegroundActivity {
    std::string name;
    std::string detail;
    std::string icon;
};

//! The chosen file, or none when the dialog was closed without a choice.
using FileAnswer = std::function<void(std::optional<std::filesystem::path>)>;

class Desktop {
public:
    virtual ~Desktop() = default;
    //! Shows an open-file dialog for one file. `answer` is called once, on any thread; an
    //! implementation that drops it uncalled means no choice.
    virtual void pick_file(FileFilter filter, FileAnswer answer) = 0;
    //! The audio devices as the layer lists them now; empty when it cannot list them. Cheap and
    //! safe from any thread: the voice settings read them again while they are open.
    virtual std::vector<AudioDeviceInfo> audio_inputs() const = 0;
    virtual std::vector<AudioDeviceInfo> audio_outputs() const = 0;
    //! The foreground application, asked on every tick from the network thread: cheap and
    //! safe from any thread. None when it cannot be told (or the host does not look).
    virtual std::optional<ForegroundActivity> detect_activity() const { return std::nullopt; }
};

using DesktopHandle = std::shared_ptr<Desktop>;

}  // namespace quorvane::platform
