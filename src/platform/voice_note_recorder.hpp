#pragma once
// A running voice-note capture and the slot that holds it between the start and the stop of a
// recording. Both are plain shared handles: the application state keeps the slot, the start and
// stop tasks put a recorder in and take it out on their own threads.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quorvane::platform {

//! The samples recorded so far, mono 16-bit at the recorder's rate, and how many may be kept.
struct VoiceNoteBuffer {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    std::size_t limit = 0;
};

//! A running capture. Releasing it sets the stop flag and waits for its thread, which then
//! drops the stream: a recorder never outlives its owner unnoticed.
class VoiceNoteRecorder {
public:
    VoiceNoteRecorder(std::shared_ptr<VoiceNoteBuffer> buffer, std::shared_ptr<std::atomic<bool>> stop,
                      std::thread thread, std::uint32_t rate);
    VoiceNoteRecorder(VoiceNoteRecorder&&) noexcept = default;
    VoiceNoteRecorder& operator=(VoiceNoteRecorder&& other) noexcept;
    VoiceNoteRecorder(const VoiceNoteRecorder&) = delete;
    VoiceNoteRecorder& operator=(const VoiceNoteRecorder&) = delete;
    ~VoiceNoteRecorder();

    //! Sets the stop flag and waits for the capture thread to end.
    void release();

    const std::shared_ptr<VoiceNoteBuffer>& buffer() const { return buffer_; }
    std::uint32_t rate() const { return rate_; }

private:
    std::shared_ptr<VoiceNoteBuffer> buffer_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::thread thread_;
    std::uint32_t rate_ = 0;
};

//! The one recorder slot of the state. A start that is under way holds a ticket; a stop waits
//! until every ticket is back before it takes the recorder out, so a stop pressed while the
//! microphone is still opening stops that recording instead of finding the slot empty and
//! leaving the late recorder capturing.
class VoiceNoteSlot {
public:
    //! Ends one start when dropped (after it put its recorder in, or failed).
    class Ticket {
    public:
        explicit Ticket(std::shared_ptr<VoiceNoteSlot> slot) : slot_(std::move(slot)) {}
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        ~Ticket();

    private:
        std::shared_ptr<VoiceNoteSlot> slot_;
    };

    //! Counts a start from now on; the reducer takes it when it asks for the start task.
    static std::shared_ptr<Ticket> begin_start(const std::shared_ptr<VoiceNoteSlot>& slot);
    //! Puts `recorder` in and gives back the one it replaces (the caller releases it).
    std::optional<VoiceNoteRecorder> put(VoiceNoteRecorder recorder);
    //! Waits up to `limit` for the starts under way, then takes the recorder out.
    std::optional<VoiceNoteRecorder> take(std::chrono::milliseconds limit);
    //! Whether a recorder is in the slot now.
    bool holds() const;

private:
    void end_start();

    mutable std::mutex mutex_;
    std::condition_variable starts_done_;
    std::size_t starts_ = 0;
    std::optional<VoiceNoteRecorder> recorder_;
};

}  // namespace quorvane::platform
