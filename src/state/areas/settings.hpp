#pragma once
// The local settings ("settings.json") as the state holds them, and their reading from the record.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "crypto/stores/settings_record.hpp"
#include "records/voice_controls.hpp"

namespace quorvane {

//! The local settings ("settings.json") as the state holds them.
struct SettingsState {
    // The chosen devices' ids (a name when saved by an earlier version); none: the system default.
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    api::NoiseGate noise_gate = std::make_shared<std::atomic<float>>(0.008f);
    std::shared_ptr<api::VoiceGains> voice_gains = std::make_shared<api::VoiceGains>();
    float ui_scale = 1.0f;
    bool share_activity = true;
    bool e2ee_pad_messages = true;
    std::unordered_map<std::string, std::int64_t> chat_ttl_seconds;  // only positive counts
    //! What "settings.json" holds as far as this client knows: read at start, then each write
    //! that went through. A write that fails puts these values back.
    crypto::PersistedSettings stored;
};

//! The state's settings from the stored record: absent fields take their start values and the
//! UI scale is held within 0.8 … 1.4.
SettingsState settings_from(const crypto::PersistedSettings& stored);
//! Every setting back to what `stored` holds (a write of newer values failed); the shared cells
//! stay the objects they are.
void put_back_stored_settings(SettingsState& settings);

}  // namespace quorvane
