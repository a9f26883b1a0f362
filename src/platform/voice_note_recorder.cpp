/*
 * Ends a capture by flag and join, and hands recorders between threads through one mutex-guarded
 * slot. begin_start counts a start and its ticket's destructor uncounts it, which lets take wait
 * for zero. A start must put its recorder in before it drops its ticket, or take can wake to an
 * empty slot.
 */
#include "platform/voice_note_recorder.hpp"

#include <utility>

namespace quorvane::platform {

VoiceNoteRecorder::VoiceNoteRecorder(std::shared_ptr<VoiceNoteBuffer> buffer, std::shared_ptr<std::atomic<bool>> stop,
                                     std::thread thread, std::uint32_t rate)
    : buffer_(std::move(buffer)), stop_(std::move(stop)), thread_(std::move(thread)), rate_(rate) {}

VoiceNoteRecorder& VoiceNoteRecorder::operator=(VoiceNoteRecorder&& other) noexcept {
    if (this != &other) {
        // Comes first because assigning over a std::thread that is still joinable calls
        // std::terminate.
        release();
        buffer_ = std::move(other.buffer_);
        stop_ = std::move(other.stop_);
        thread_ = std::move(other.thread_);
        rate_ = other.rate_;
    }
    return *this;
}

VoiceNoteRecorder::~VoiceNoteRecorder() { release(); }

void VoiceNoteRecorder::release() {
    // The flag goes before the join, which waits for the thread to end. A moved-from recorder has
    // neither, so releasing it does nothing.
    if (stop_) stop_->store(true);
    if (thread_.joinable()) thread_.join();
}

VoiceNoteSlot::Ticket::~Ticket() {
    if (slot_) slot_->end_start();
}

std::shared_ptr<VoiceNoteSlot::Ticket> VoiceNoteSlot::begin_start(const std::shared_ptr<VoiceNoteSlot>& slot) {
    {
        std::lock_guard lock(slot->mutex_);
        ++slot->starts_;
    }
    return std::make_shared<Ticket>(slot);
}

void VoiceNoteSlot::end_start() {
    {
        std::lock_guard lock(mutex_);
        --starts_;
    }
    starts_done_.notify_all();
}

std::optional<VoiceNoteRecorder> VoiceNoteSlot::put(VoiceNoteRecorder recorder) {
    std::lock_guard lock(mutex_);
    return std::exchange(recorder_, std::move(recorder));
}

std::optional<VoiceNoteRecorder> VoiceNoteSlot::take(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // When `limit` runs out with starts still counted, the slot is emptied anyway and a later put
    // can fill it again.
    starts_done_.wait_for(lock, limit, [this] { return starts_ == 0; });
    return std::exchange(recorder_, std::nullopt);
}

bool VoiceNoteSlot::holds() const {
    std::lock_guard lock(mutex_);
    return recorder_.has_value();
}

}  // namespace quorvane::platform
