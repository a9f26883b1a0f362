// What a call, a voice room and a voice note say of the microphone and the speaker: a stream that
// did not open, or devices missing before a call or a join.
#include "state/line_words.hpp"
#include "state/status_lines.hpp"

namespace quorvane::status {

namespace {

using Device = api::DeviceFailure::Device;
using Kind = api::DeviceFailure::Kind;

constexpr Kind last_kind = Kind::CannotStart;
constexpr Device last_device = Device::Speaker;
constexpr api::MissingDevices last_missing = api::MissingDevices::Both;

// "{detail}" is the sample format's name or the sound server's words.
std::string_view microphone_pattern(Kind kind) {
    switch (kind) {
        case Kind::NotFound: return "No microphone found. Plug one in or pick a different input in Settings.";
        case Kind::NoConfig: return "Could not read microphone configuration.";
        case Kind::Format: return "Microphone sample format {detail} is not supported.";
        case Kind::Late: return "The microphone stream did not respond in time.";
        case Kind::CannotOpen:
            return "Could not open the microphone: {detail}. Check the microphone in your sound server's settings "
                   "(PulseAudio or PipeWire).";
        case Kind::CannotStart: return "Could not start the microphone: {detail}";
    }
    return {};
}

std::string_view speaker_pattern(Kind kind) {
    switch (kind) {
        case Kind::NotFound:
            return "No speaker/headphones found. Check that your sound server (PulseAudio or PipeWire) is running and "
                   "has an output.";
        case Kind::NoConfig: return "Could not read speaker configuration.";
        case Kind::Format: return "Speaker sample format {detail} is not supported.";
        case Kind::Late: return "The speaker stream did not respond in time.";
        case Kind::CannotOpen: return "Could not open the speaker: {detail}.";
        case Kind::CannotStart: return "Could not start the speaker: {detail}";
    }
    return {};
}

// The recorder says a microphone that did not open in words of its own, shorter than a call's.
std::string_view voice_note_pattern(Kind kind) {
    switch (kind) {
        case Kind::NotFound: return "No microphone found.";
        case Kind::NoConfig: return "Could not read microphone configuration: {detail}";
        case Kind::Format: return "Microphone sample format {detail} is not supported.";
        case Kind::Late: return "Microphone did not start in time.";
        case Kind::CannotOpen: return "Could not open microphone: {detail}";
        case Kind::CannotStart: return "Could not start microphone stream: {detail}";
    }
    return {};
}

// The devices missing, before what is asked again.
std::string_view missing_pattern(api::MissingDevices missing) {
    switch (missing) {
        case api::MissingDevices::Microphone: return "No microphone found. Plug one in or pick another input in Settings";
        case api::MissingDevices::Speaker:
            return "No speaker or headphones found. Plug them in or pick another output in Settings";
        case api::MissingDevices::Both: return "No microphone or speaker found. Plug one in or check your sound settings";
    }
    return {};
}

}  // namespace

std::vector<api::DeviceFailure> every_device_failure() {
    std::vector<api::DeviceFailure> all;
    for (const Device device : every_value<last_device>())
        for (const Kind kind : every_value<last_kind>()) all.push_back({device, kind});
    return all;
}

std::span<const api::MissingDevices> every_missing_devices() {
    static constexpr auto all = every_value<last_missing>();
    return all;
}

std::string_view device_pattern(const api::DeviceFailure& failure) {
    switch (failure.device) {
        case Device::Microphone: return microphone_pattern(failure.kind);
        case Device::Speaker: return speaker_pattern(failure.kind);
    }
    return {};
}

std::string missing_devices_text(api::MissingDevices missing, bool for_room) {
    return std::string(missing_pattern(missing)) + (for_room ? ", then join again." : ", then call again.");
}

std::string device_text(const api::DeviceFailure& failure) { return filled(device_pattern(failure), "{detail}", failure.detail); }

std::string voice_note_text(const api::DeviceFailure& failure) {
    return filled(voice_note_pattern(failure.kind), "{detail}", failure.detail);
}

std::span<const std::string_view> voice_note_catalogue() {
    static const Rows rows = [] {
        Rows all;
        add_each(all, every_value<last_kind>(), voice_note_pattern);
        return all;
    }();
    return rows.views;
}

std::span<const std::string_view> device_catalogue() {
    static const Rows rows = [] {
        Rows all;
        for (const auto& failure : every_device_failure()) add(all, device_pattern(failure));
        for (const auto missing : every_missing_devices()) add(all, missing_devices_text(missing, true));
        return all;
    }();
    return rows.views;
}

}  // namespace quorvane::status
