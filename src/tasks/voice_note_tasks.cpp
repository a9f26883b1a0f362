#include "tasks/voice_note_tasks.hpp"

#include "media/voice_note.hpp"
#include "tasks/blocking_job.hpp"

namespace quorvane::tasks {

runtime::Task<StateMsg> task_blocking_b(job::StartVoiceNote j) {
    auto start = [audio = std::move(j.audio), device = std::move(j.input_device), slot = std::move(j.slot),
                  ticket = std::move(j.ticket)]() mutable -> std::optional<api::DeviceFailure> {
        auto recorder = media::start_microphone(audio.get(), device);
        if (!recorder) return std::move(recorder.error());
        // The one it replaces stops here, outside the slot's lock.
        auto replaced = slot->put(std::move(*recorder));
        ticket.reset();  // a stop waiting for this start may take the recorder now
        return std::nullopt;
    };
    auto pending = run_blocking_job<std::optional<api::DeviceFailure>>(std::move(start));
    auto outcome = co_await std::move(pending);
    msg::VoiceNoteStarted result;
    // A job that could not run did not start the microphone either.
    if (!outcome)
        result.error = api::DeviceFailure{api::DeviceFailure::Device::Microphone, api::DeviceFailure::Kind::CannotStart,
                                          "recorder task panicked: " + outcome.error()};
    else
        result.error = std::move(*outcome);
    co_return MessagesMsg{std::move(result)};
}

runtime::Task<StateMsg> task_blocking_a(job::FinishVoiceNote j) {
    auto finish = [slot = std::move(j.slot)]() -> std::optional<std::vector<std::uint8_t>> {
        auto recorder = slot->take(voice_note_stop_wait);
        if (!recorder) return std::nullopt;
        return media::finish_voice_note(std::move(*recorder));
    };
    auto pending = run_blocking_job<std::optional<std::vector<std::uint8_t>>>(std::move(finish));
    auto outcome = co_await std::move(pending);
    msg::VoiceNoteFinished result;
    if (outcome) result.wav = std::move(*outcome);
    co_return MessagesMsg{std::move(result)};
}

}  // namespace quorvane::tasks
