#pragma once
// The audio device names as Qt Multimedia lists them, for the voice settings: read from any
// thread, asked afresh each time (Qt 6.4 on PulseAudio keeps its lists current but does not
// always signal a change).
#include <string>
#include <vector>

namespace quorvane::media {

class AudioDeviceList {
public:
    //! Create it on the UI thread: the first call brings up Qt's device layer there.
    AudioDeviceList();
    std::vector<std::string> inputs() const;
    std::vector<std::string> outputs() const;
};

}  // namespace quorvane::media
