// Voice notes: the composer's record and stop-and-attach controls, and playing a received note
// from the fetched bytes. The microphone work runs in the voice-note tasks, off the network
// thread; the reducer keeps only the recording mark and the recorder slot's handle.
#include "platform/sound_requests.hpp"
#include "state/jobs/messages.hpp"
#include "state/msg/messages.hpp"
#include "state/msg/picked_image.hpp"
#include "state/update/message_handlers.hpp"

namespace quorvane::update {

namespace {
// The composer's attachment limit, inclusive.
constexpr std::size_t voice_note_attachment_limit = 5 * 1024 * 1024;
}  // namespace

Effect start_voice_note(AppState& state) {
    if (state.voice_note_recording) return Effect::none();
    state.voice_note_recording = true;
    state.conversations.chat_line.reset();
    auto ticket = platform::VoiceNoteSlot::begin_start(state.voice_note_recorder);
    return Effect::task(MessageJob{job::StartVoiceNote{state.audio, state.settings.input_device,
                                                       state.voice_note_recorder, std::move(ticket)}});
}

Effect voice_note_started(AppState& state, std::optional<api::DeviceFailure> failure) {
    if (!failure) return Effect::none();
    state.voice_note_recording = false;
    state.conversations.chat_line = ChatLine{std::move(*failure)};
    return Effect::none();
}

Effect stop_voice_note(AppState& state) {
    state.voice_note_recording = false;
    return Effect::task(MessageJob{job::FinishVoiceNote{state.voice_note_recorder}});
}

Effect voice_note_finished(AppState&, std::optional<std::vector<std::uint8_t>> wav) {
    if (!wav) return Effect::none();
    PickedImage picked;
    if (wav->size() <= voice_note_attachment_limit) {
        picked.kind = PickedImage::Kind::Picked;
        picked.bytes = std::move(*wav);
        picked.mime = std::string(voice_note_mime);
    } else {
        picked.kind = PickedImage::Kind::TooLarge;
    }
    return emit_message(MessagesMsg{msg::AttachmentImagePicked{std::move(picked)}});
}

Effect play_cached_sound(AppState& state, const std::string& media_key) {
    const auto& cache = state.images.image_cache;
    const auto found = cache.find(media_key);
    // Not fetched yet: nothing to play.
    if (found == cache.end() || !found->second) return Effect::none();
    platform::play_sound_clip(*found->second, state.settings.output_device);
    return Effect::none();
}

}  // namespace quorvane::update
