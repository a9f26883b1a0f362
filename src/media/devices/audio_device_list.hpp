#pragma once
// The audio device names as Qt Multimedia lists them, kept by the UI thread and read from any
// thread: the reducer takes a copy when the settings window opens and never waits.
#include <QObject>

#include <mutex>
#include <string>
#include <vector>

class QMediaDevices;

namespace quorvane::media {

class AudioDeviceList : public QObject {
public:
    //! Lists the devices now and again whenever the system's set changes. Create it on the UI thread.
    AudioDeviceList();
    std::vector<std::string> inputs() const;
    std::vector<std::string> outputs() const;

private:
    void refresh();

    QMediaDevices* devices_;
    mutable std::mutex mutex_;
    std::vector<std::string> inputs_;
    std::vector<std::string> outputs_;
};

}  // namespace quorvane::media
