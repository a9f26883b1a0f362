// Voice notes through the real loop: the composer's record and stop-and-attach messages, the
// voice-note tasks on their blocking threads, and the playing of a fetched note. The microphone
// is Qt Multimedia's, as in the client; this machine has none, so a start fails with the real
// "No microphone found.". The attachment cases inject their recording (named in each).
#include <gtest/gtest.h>

#include <QMediaDevices>

#include <atomic>
#include <mutex>

#include "loop_harness.hpp"
#include "state/status_lines.hpp"
#include "state/held_in_area.hpp"
#include "media/devices/qt_audio_host.hpp"
#include "platform/sound_requests.hpp"
#include "util/environment.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;
using quorvane::testing::LoopHarness;

namespace {

template <class M>
const M* messages_msg(const q::StateMsg& m) {
    return quorvane::testing::held_in_area<q::MessagesMsg, M>(m);
}

struct Seen {
    std::atomic<int> starts{0};
    std::atomic<int> settled{0};
    std::atomic<int> finished{0};
};

LoopHarness::Options with_microphone(Seen& seen, std::function<void(const q::StateMsg&)> also = {}) {
    LoopHarness::Options o;
    o.audio = std::make_shared<q::media::QtAudioHost>();
    o.on_message = [&seen, also = std::move(also)](const q::StateMsg& m) {
        if (messages_msg<msg::VoiceNoteStarted>(m)) ++seen.starts;
        if (messages_msg<msg::VoiceNoteFinished>(m)) ++seen.finished;
        if (messages_msg<msg::DropReplyTarget>(m)) ++seen.settled;
        if (also) also(m);
    };
    return o;
}

// Waits for the step of a message posted now (closing a reply banner that is not open), which
// comes after everything posted before it.
void settle(LoopHarness& h, Seen& seen) {
    const int before = seen.settled;
    h.post(q::MessagesMsg{msg::DropReplyTarget{}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return seen.settled > before; }));
}

bool no_microphone() { return QMediaDevices::audioInputs().isEmpty() && QMediaDevices::defaultAudioInput().isNull(); }

// Injected recording: a recorder that already holds `samples` at 8000 Hz, without a device.
q::platform::VoiceNoteRecorder recorded(std::size_t samples) {
    auto buffer = std::make_shared<q::platform::VoiceNoteBuffer>();
    buffer->samples.assign(samples, 0x0101);
    buffer->limit = samples;
    return q::platform::VoiceNoteRecorder(std::move(buffer), std::make_shared<std::atomic<bool>>(false), std::thread(),
                                          8000);
}

}  // namespace

TEST(VoiceNoteRoad, RecordTwiceStartsOneRecordingWhichFailsWithoutAMicrophone) {
    // CI's machine has no microphone for this program: there this case must run, not pass over.
    if (!no_microphone()) QUORVANE_ENVIRONMENT_MISSING("this machine has a microphone");
    Seen seen;
    LoopHarness* self = nullptr;
    std::atomic<bool> pressed_again{false};
    // The second press is posted while the first is being reduced, so it is reduced before the
    // first start can report.
    LoopHarness h(with_microphone(seen, [&](const q::StateMsg& m) {
        if (messages_msg<msg::StartVoiceNote>(m) && !pressed_again.exchange(true))
            self->sender().send(q::MessagesMsg{msg::StartVoiceNote{}});
    }));
    self = &h;
    h.post(q::MessagesMsg{msg::VoiceNoteStarted{q::api::DeviceFailure{{}, q::api::DeviceFailure::Kind::Late}}});
    h.post(q::MessagesMsg{msg::StartVoiceNote{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return !s.voice_note_recording && q::status::chat_text(s) == "No microphone found.";
    }));
    settle(h, seen);
    EXPECT_TRUE(pressed_again);
    EXPECT_EQ(seen.starts, 2);  // the injected earlier error and the one real start
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.voice_note_recorder->holds(); }));
}

TEST(VoiceNoteRoad, ARecordingOfExactlyFiveMebibytesIsAttachedAsWav) {
    Seen seen;
    LoopHarness h(with_microphone(seen));
    // Injected recording: 2,621,418 samples make a file of 44 + 5,242,836 = 5,242,880 bytes.
    auto slot = h.read([](const q::AppState& s) { return s.voice_note_recorder; });
    ASSERT_FALSE(slot->put(recorded(2'621'418)).has_value());
    h.post(q::MessagesMsg{msg::StopVoiceNote{}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) { return s.conversations.composer_attachment.has_value(); }));
    const auto attachment = h.read([](const q::AppState& s) { return *s.conversations.composer_attachment; });
    EXPECT_EQ(attachment.mime, "audio/wav");
    EXPECT_EQ(attachment.bytes.size(), 5'242'880u);
    EXPECT_EQ(std::string(attachment.bytes.begin(), attachment.bytes.begin() + 4), "RIFF");
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.conversations.chat_line.has_value() || s.voice_note_recording; }));
    EXPECT_FALSE(slot->holds());
}

TEST(VoiceNoteRoad, OneByteMoreIsRefusedWithTheAttachmentText) {
    Seen seen;
    LoopHarness h(with_microphone(seen));
    // Injected result: a finished recording one byte over the limit.
    h.post(q::MessagesMsg{msg::VoiceNoteFinished{std::vector<std::uint8_t>(5'242'881, 1)}});
    ASSERT_TRUE(h.wait_for([](const q::AppState& s) {
        return q::status::chat_text(s) == "Attachment must be smaller than 5MB";
    }));
    EXPECT_FALSE(h.read([](const q::AppState& s) { return s.conversations.composer_attachment.has_value(); }));
}

TEST(VoiceNoteRoad, AStopWithoutARecordingAttachesNothing) {
    Seen seen;
    LoopHarness h(with_microphone(seen));
    h.post(q::MessagesMsg{msg::StopVoiceNote{}});
    ASSERT_TRUE(h.wait_for([&](const q::AppState&) { return seen.finished == 1; }));
    settle(h, seen);
    EXPECT_FALSE(h.read([](const q::AppState& s) {
        return s.conversations.composer_attachment.has_value() || s.conversations.chat_line.has_value();
    }));
}

// The sound player of the client needs an audio output, which this machine lacks: the requests
// are taken at the player's door instead, where the client's player would receive them.
TEST(VoiceNoteRoad, PlayingANoteNotFetchedDoesNothing) {
    std::mutex mutex;
    std::vector<q::platform::SoundRequest> requests;
    q::platform::install_sound_player([&]() -> std::optional<q::platform::SoundSender> {
        return q::platform::SoundSender([&](q::platform::SoundRequest r) {
            std::lock_guard lock(mutex);
            requests.push_back(std::move(r));
            return true;
        });
    });
    Seen seen;
    LoopHarness h(with_microphone(seen));
    const std::string url = h.backend().base_url() + "/files/voice-1";
    h.post(q::MessagesMsg{msg::PlayCachedSound{url}});
    settle(h, seen);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(requests.empty());
    }
    // Injected download: the note's bytes as the image fetch would have filed them.
    const std::vector<std::uint8_t> note{'R', 'I', 'F', 'F', 1, 2, 3};
    h.post(q::ResultMsg{msg::AuthorizedRequestDone{url, note}});
    h.post(q::MessagesMsg{msg::PlayCachedSound{url}});
    settle(h, seen);
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, q::platform::SoundRequest::Kind::PlayClip);
        EXPECT_EQ(requests[0].clip, note);
    }
    q::platform::install_sound_player({});
}
