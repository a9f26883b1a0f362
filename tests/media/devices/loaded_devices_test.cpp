// The device layer as the program reaches it: from its own library, loaded at the first use,
// against the private sound server; and what every device says when the library is missing.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/loaded_devices.hpp"
#include "devices_fixture.hpp"
#include "media/audio_devices.hpp"
#include "platform/sound_requests.hpp"

namespace q = quorvane;
using q::testing::pulse;

namespace {

class LoadedDevices : public q::testing::PulseTest {
protected:
    void TearDown() override { q::platform::install_sound_player({}); }
};

// The library's file as the build made it.
std::vector<std::byte> library_file() {
    std::ifstream in(QUORVANE_DEVICE_LIBRARY, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto* begin = reinterpret_cast<const std::byte*>(bytes.data());
    return {begin, begin + bytes.size()};
}

std::vector<std::string> ids(const std::vector<q::platform::AudioDeviceInfo>& devices) {
    std::vector<std::string> out;
    for (const auto& d : devices) out.push_back(d.id);
    return out;
}

TEST_F(LoadedDevices, TheLibraryLoadsAtTheFirstUseAndPlaysOnTheSoundServer) {
    // The copy the program carries is the library the build made.
    const auto image = q::app::embedded_device_layer();
    const auto file = library_file();
    ASSERT_FALSE(file.empty());
    EXPECT_TRUE(std::ranges::equal(image, file));
    const auto devices = std::make_shared<q::app::LoadedDevices>(image);
    const auto host = devices->audio_host();
    EXPECT_FALSE(devices->loaded());

    // The loop reaches the speakers through the same cast as a call does.
    const auto speakers = std::dynamic_pointer_cast<q::platform::AudioOutputHost>(host);
    ASSERT_NE(speakers, nullptr);
    EXPECT_EQ(q::media::list_output_devices(speakers.get()), std::vector<std::string>{"Test_Speakers"});
    EXPECT_TRUE(devices->loaded());
    EXPECT_EQ(ids(devices->audio_outputs()), std::vector<std::string>{"speakers"});
    EXPECT_FALSE(devices->audio_inputs().empty());

    q::platform::install_sound_player([devices] { return devices->start_sound_player(); });
    const auto bursts = q::testing::bursts(
        q::testing::as_float(pulse->record("speakers.monitor", 1.5, [] { q::platform::request_message_sound(std::nullopt); })),
        24000);
    EXPECT_EQ(bursts.size(), 1u);
}

TEST(LoadedDevicesWithoutTheLibrary, EveryDeviceSaysThereIsNoneAndWhy) {
    const auto devices =
        std::make_shared<q::app::LoadedDevices>(std::filesystem::path(QUORVANE_DEVICE_LIBRARY).parent_path() / "gone.so");
    const auto host = devices->audio_host();
    const auto inputs = host->input_devices();
    ASSERT_FALSE(inputs);
    EXPECT_NE(inputs.error().find("the audio and camera devices could not be loaded"), std::string::npos) << inputs.error();
    EXPECT_EQ(host->default_input_device(), nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<q::platform::AudioOutputHost>(host)->default_output_device(), nullptr);
    EXPECT_TRUE(devices->audio_outputs().empty());
    EXPECT_FALSE(devices->start_sound_player());
    EXPECT_FALSE(devices->loaded());

    std::vector<q::platform::ScanEvent> events;
    std::atomic<bool> stop{false};
    devices->invite_camera()->scan([&](q::platform::ScanEvent e) { events.push_back(std::move(e)); return true; }, stop);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(std::holds_alternative<q::platform::ScanFailure>(events[0]));
    EXPECT_EQ(std::get<q::platform::ScanFailure>(events[0]).text, inputs.error());
}

}  // namespace
