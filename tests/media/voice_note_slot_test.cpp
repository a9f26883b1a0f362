// The recorder slot between a start and a stop: a stop pressed while the microphone is still
// opening waits for that start and takes its recorder, so no recorder is left capturing.
#include <gtest/gtest.h>

#include <future>

#include "platform/voice_note_recorder.hpp"

namespace q = quorvane;

namespace {

q::platform::VoiceNoteRecorder idle_recorder(std::uint32_t rate) {
    return q::platform::VoiceNoteRecorder(std::make_shared<q::platform::VoiceNoteBuffer>(),
                                          std::make_shared<std::atomic<bool>>(false), std::thread(), rate);
}

}  // namespace

TEST(VoiceNoteSlot, AStopDuringAStartTakesTheLateRecorder) {
    auto slot = std::make_shared<q::platform::VoiceNoteSlot>();
    auto ticket = q::platform::VoiceNoteSlot::begin_start(slot);
    auto stop = std::async(std::launch::async, [slot] { return slot->take(std::chrono::seconds(30)); });
    // The start puts its recorder in only now, then hands its ticket back.
    EXPECT_FALSE(slot->put(idle_recorder(16000)).has_value());
    ticket.reset();
    auto taken = stop.get();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->rate(), 16000u);
    EXPECT_FALSE(slot->holds());
}

TEST(VoiceNoteSlot, ASecondStartReplacesAndStopsTheFirst) {
    auto slot = std::make_shared<q::platform::VoiceNoteSlot>();
    std::atomic<bool> first_stopped{false};
    auto stop_flag = std::make_shared<std::atomic<bool>>(false);
    std::thread capture([stop_flag, &first_stopped] {
        while (!stop_flag->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        first_stopped = true;
    });
    slot->put(q::platform::VoiceNoteRecorder(std::make_shared<q::platform::VoiceNoteBuffer>(), stop_flag,
                                             std::move(capture), 8000));
    auto replaced = slot->put(idle_recorder(48000));
    ASSERT_TRUE(replaced.has_value());
    replaced.reset();  // released: its thread has ended
    EXPECT_TRUE(first_stopped);
    EXPECT_EQ(slot->take(std::chrono::milliseconds(0))->rate(), 48000u);
}
