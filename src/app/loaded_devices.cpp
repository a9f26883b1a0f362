#include "app/loaded_devices.hpp"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/log.hpp"

namespace quorvane::app {
namespace {

// Serves as input and output host in one object. The calls that return std::expected pass on the
// failure text; those that return a handle can only give null, and the reason stays in
// LoadedDevices::failure().
class LoadedAudioHost : public platform::AudioHost, public platform::AudioOutputHost {
public:
    explicit LoadedAudioHost(std::shared_ptr<LoadedDevices> devices) : devices_(std::move(devices)) {}

    std::expected<std::vector<platform::AudioInputHandle>, std::string> input_devices() const override {
        const auto hosts = loaded();
        if (!hosts) return std::unexpected(devices_->failure());
        return hosts->input->input_devices();
    }
    platform::AudioInputHandle default_input_device() const override {
        const auto hosts = loaded();
        return hosts ? hosts->input->default_input_device() : nullptr;
    }
    platform::AudioInputHandle system_audio_input() const override {
        const auto hosts = loaded();
        return hosts ? hosts->input->system_audio_input() : nullptr;
    }
    std::expected<std::vector<platform::AudioOutputHandle>, std::string> output_devices() const override {
        const auto hosts = loaded();
        if (!hosts) return std::unexpected(devices_->failure());
        return hosts->output->output_devices();
    }
    platform::AudioOutputHandle default_output_device() const override {
        const auto hosts = loaded();
        return hosts ? hosts->output->default_output_device() : nullptr;
    }

private:
    std::optional<media::AudioHosts> loaded() const {
        auto* library = devices_->library();
        if (library == nullptr) return std::nullopt;
        return library->audio_hosts();
    }
    std::shared_ptr<LoadedDevices> devices_;
};

class LoadedCamera : public platform::InviteCamera {
public:
    explicit LoadedCamera(std::shared_ptr<LoadedDevices> devices) : devices_(std::move(devices)) {}
    void scan(const platform::ScanSink& sink, const std::atomic<bool>& stop) override {
        auto* library = devices_->library();
        // A scan has no return value, so a failed load is reported through the sink, once, and the
        // scan ends there.
        if (library == nullptr) {
            (void)sink(platform::ScanFailure{devices_->failure()});
            return;
        }
        library->invite_camera()->scan(sink, stop);
    }

private:
    std::shared_ptr<LoadedDevices> devices_;
};

}  // namespace

namespace {

// A file of the process's own holding `image`, named after the library (as the system lists
// it); its descriptor stays open for the loader. The error is the system's.
std::expected<std::filesystem::path, std::string> memory_file(std::span<const std::byte> image) {
    const int fd = memfd_create(media::device_layer_file, MFD_CLOEXEC);
    if (fd < 0) return std::unexpected(std::string("memfd_create: ") + std::strerror(errno));
    // write() may take less than it is given, so each round continues at done: with 100 bytes to
    // write and 60 taken, the next call offers the last 40. An interrupted call is repeated, and a
    // result of 0 ends the loop as a failure instead of spinning.
    for (std::size_t done = 0; done < image.size();) {
        const ssize_t wrote = ::write(fd, image.data() + done, image.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) {
            // Read before close(), which may change errno.
            const std::string why = std::strerror(errno);
            ::close(fd);
            return std::unexpected("writing the device library: " + why);
        }
        done += static_cast<std::size_t>(wrote);
    }
    // Descriptor 7 gives "/proc/self/fd/7", a path that names the file only while that descriptor
    // is open in this process.
    return std::filesystem::path("/proc/self/fd") / std::to_string(fd);
}

}  // namespace

// The lock is held for the whole load, so threads that arrive together wait for one attempt and
// see the same result. tried_ is set before the attempt, which makes a failure final: later calls
// return null at once and failure_ keeps the first reason.
media::DeviceLayerLibrary* LoadedDevices::library() {
    std::lock_guard hold(mutex_);
    if (tried_) return library_;
    tried_ = true;
    // Runs with mutex_ already held, so it writes failure_ directly.
    const auto fail = [this](const std::string& why) -> media::DeviceLayerLibrary* {
        failure_ = "the audio and camera devices could not be loaded: " + why;
        log::line("error: " + failure_);
        return nullptr;
    };
    std::filesystem::path file;
    if (const auto* image = std::get_if<std::span<const std::byte>>(&source_)) {
        auto written = memory_file(*image);
        if (!written) return fail(written.error());
        file = std::move(*written);
    } else {
        file = std::get<std::filesystem::path>(source_);
    }
    // Never closed: the layer's threads and Qt's media plugin live until the process ends.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    // dlsym() is skipped for a null handle, which it would take as a request to search the
    // libraries already loaded.
    void* entry = handle != nullptr ? dlsym(handle, media::device_layer_entry) : nullptr;
    if (entry == nullptr) {
        // Reading dlerror() also clears it, so the text is fetched once. It is null when the
        // symbol was found but its value is null.
        const char* text = dlerror();
        return fail(text != nullptr ? text : "no entry point");
    }
    library_ = reinterpret_cast<media::DeviceLayerEntry>(entry)();
    return library_;
}

void LoadedDevices::bring_up() {
    if (auto* layer = library()) layer->bring_up();
}

// Never starts a load, unlike library(), but waits for one in progress.
bool LoadedDevices::loaded() const {
    std::lock_guard hold(mutex_);
    return library_ != nullptr;
}

// Returns a copy made under the lock; it is empty until a load has failed.
std::string LoadedDevices::failure() const {
    std::lock_guard hold(mutex_);
    return failure_;
}

// shared_from_this() needs this object to be owned by a shared_ptr already, and the host then
// keeps it alive.
platform::AudioHostHandle LoadedDevices::audio_host() { return std::make_shared<LoadedAudioHost>(shared_from_this()); }

platform::InviteCameraHandle LoadedDevices::invite_camera() { return std::make_shared<LoadedCamera>(shared_from_this()); }

std::optional<platform::SoundSender> LoadedDevices::start_sound_player() {
    auto* layer = library();
    return layer != nullptr ? layer->start_sound_player() : std::nullopt;
}

// A failed load looks the same as having no devices here; failure() tells the two apart.
std::vector<platform::AudioDeviceInfo> LoadedDevices::audio_inputs() {
    auto* layer = library();
    return layer != nullptr ? layer->audio_inputs() : std::vector<platform::AudioDeviceInfo>{};
}

std::vector<platform::AudioDeviceInfo> LoadedDevices::audio_outputs() {
    auto* layer = library();
    return layer != nullptr ? layer->audio_outputs() : std::vector<platform::AudioDeviceInfo>{};
}

}  // namespace quorvane::app
