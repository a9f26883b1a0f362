#pragma once
// The controls the state shares with the running call and room sessions and their audio threads,
// which read them live: mute and share switches, the noise gate and the per-user gains. Values
// below the state, so the sessions take them without its headers.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace quorvane::api {

//! A switch shared with the audio threads, which read it live.
using SharedFlag = std::shared_ptr<std::atomic<bool>>;

//! The microphone's noise-gate threshold (a level of 0 … 1), read live by the microphone chain.
using NoiseGate = std::shared_ptr<std::atomic<float>>;

//! Per-user playback gains by user id (a call reads the entry "*"), read live by the audio threads.
struct VoiceGains {
    mutable std::mutex mutex;
    std::unordered_map<std::string, float> gains;
    std::unordered_map<std::string, float> copy() const {
        std::lock_guard lock(mutex);
        return gains;
    }
};

}  // namespace quorvane::api
