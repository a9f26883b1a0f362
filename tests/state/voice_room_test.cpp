// The voice room in the reducer: the join and leave requests it asks for, what their answers
// change, and how a join meets a running one-to-one call.
#include <gtest/gtest.h>

#include <functional>

#include "net/client/client.hpp"
#include "state/server_area_lines.hpp"
#include "state/status_lines.hpp"
#include "state/update/reduce.hpp"
#include "fixtures/loop/toasts.hpp"

namespace q = quorvane;
namespace msg = quorvane::msg;

namespace {

// A refusal as the client carries it: the status and the backend's words.
q::client::Failure room_refusal(unsigned status, std::string words) {
    return q::client::Failure{q::client::refusal_kind(status), std::to_string(status) + ": " + words, status, words};
}

// Ann is signed in with the voice channel "c-voice" open.
q::AppState in_voice_channel() {
    q::AppState s;
    s.connection.client = std::make_shared<q::client::ApiClient>(q::runtime::Executor(), "http://127.0.0.1:1");
    s.connection.session = q::api::AuthSession{};
    s.connection.session->token = "tok-ann";
    s.conversations.selected_conversation_id = "c-voice";
    s.conversations.selected_conversation_kind = "voice";
    return s;
}

q::Effect post_voice(q::AppState& s, q::CallsMsg m) { return q::update::reduce(s, std::move(m)); }

q::Effect answered(q::AppState& s, std::expected<std::optional<std::string>, q::RoomLine> result) {
    return post_voice(s, msg::VoiceJoinLeaveDone{std::move(result)});
}

// The voice request an effect asks for, if it is one.
std::optional<q::job::Call<q::CallsTask>> request(const q::Effect& e) {
    const auto* job = e.job();
    const auto* calls = job ? std::get_if<q::CallsJob>(job) : nullptr;
    if (!calls) return std::nullopt;
    // A join goes out once the sound devices are looked up.
    if (const auto* join = std::get_if<q::job::JoinVoiceRoom>(calls)) return join->join;
    return std::get<q::job::Call<q::CallsTask>>(*calls);
}

// The argument object as "key=text" pairs in key order.
std::vector<std::string> args_of(const q::job::Call<q::CallsTask>& c) {
    std::vector<std::string> out;
    for (const auto& [key, value] : c.args) {
        const auto* text = value.as_string();
        out.push_back(key + "=" + (text ? *text : std::string("<not a text>")));
    }
    return out;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(VoiceRoomReducer, JoinAsksTheBackendForTheOpenConversationAndChangesNothingYet) {
    struct Case {
        const char* name;
        std::function<void(q::AppState&)> change;
    };
    const Case refused[] = {
        {"no open conversation", [](q::AppState& s) { s.conversations.selected_conversation_id.reset(); }},
        {"no client", [](q::AppState& s) { s.connection.client.reset(); }},
        {"signed out", [](q::AppState& s) { s.connection.session.reset(); }},
    };
    for (const auto& c : refused) {
        q::AppState s = in_voice_channel();
        c.change(s);
        EXPECT_TRUE(post_voice(s, msg::JoinVoice{}).is_none()) << c.name;
    }

    // In another room already: that room stays until the backend has answered.
    q::AppState s = in_voice_channel();
    s.voice.voice_channel_id = "c-other";
    s.voice.room_line = q::RoomLine{q::RoomCause::Connected};
    const auto join = request(post_voice(s, msg::JoinVoice{}));
    ASSERT_TRUE(join);
    EXPECT_EQ(join->task, q::CallsTask::JoinVoice);
    EXPECT_EQ(args_of(*join), (Strings{"conversationId=c-voice", "sessionToken=tok-ann"}));
    EXPECT_EQ(join->target_id, "c-voice");
    EXPECT_EQ(s.voice.voice_channel_id, "c-other");
    // The devices the settings chose are looked up before the join goes out.
    s.settings.input_device = "Headset mic";
    s.settings.output_device = "Headset";
    const auto looked = post_voice(s, msg::JoinVoice{});
    const auto& room = std::get<q::job::JoinVoiceRoom>(std::get<q::CallsJob>(*looked.job()));
    EXPECT_EQ(room.input_device, "Headset mic");
    EXPECT_EQ(room.output_device, "Headset");
    EXPECT_EQ(q::status::room_line_text(s), "Voice connected");
}

TEST(VoiceRoomReducer, LeaveClearsTheRoomAtOnceAndTellsTheBackendWhichRoomItWas) {
    q::AppState s = in_voice_channel();
    s.voice.voice_channel_id = "c-voice";
    s.voice.room_line = q::RoomLine{q::RoomCause::Connected};
    s.voice.voice_participants = {{"u-ann", "ann"}, {"u-bob", "bob"}};
    const auto leave = request(post_voice(s, msg::LeaveVoice{}));
    ASSERT_TRUE(leave);
    EXPECT_EQ(leave->task, q::CallsTask::LeaveVoice);
    EXPECT_EQ(args_of(*leave), (Strings{"conversationId=c-voice", "sessionToken=tok-ann"}));
    EXPECT_FALSE(s.voice.voice_channel_id);
    EXPECT_FALSE(q::status::room_line_text(s));
    EXPECT_TRUE(s.voice.voice_participants.empty());

    // In no room: the leave still goes out, with the token alone.
    const auto again = request(post_voice(s, msg::LeaveVoice{}));
    ASSERT_TRUE(again);
    EXPECT_EQ(args_of(*again), (Strings{"sessionToken=tok-ann"}));

    // Signed out: nothing happens, the room stays as it was.
    q::AppState out = in_voice_channel();
    out.voice.voice_channel_id = "c-voice";
    out.connection.session.reset();
    EXPECT_TRUE(post_voice(out, msg::LeaveVoice{}).is_none());
    EXPECT_EQ(out.voice.voice_channel_id, "c-voice");
}

TEST(VoiceRoomReducer, TheAnswersSetTheRoomTheStatusLineAndTheirNotices) {
    using R = q::RoomCause;
    q::RoomLine no_microphone{R::DevicesMissing};
    no_microphone.missing = q::api::MissingDevices::Microphone;
    const std::string said_no_microphone =
        "No microphone found. Plug one in or pick another input in Settings, then join again.";
    struct Case {
        const char* name;
        std::expected<std::optional<std::string>, q::RoomLine> result;
        std::optional<std::string> channel, shown, server_error, toast;
        std::optional<std::string> join_asked{};
    };
    const Case cases[] = {
        // A failed leave keeps whatever room the user is in, and clears its line.
        {"leave failed", std::unexpected(q::RoomLine{R::LeaveRefused, room_refusal(403, "Not allowed")}), "c-old", std::nullopt,
         "Not allowed", std::nullopt},
        // A refused join says why on the open channel's line and in a toast; the room the user is
        // in keeps its own line. The server line and the toast carry the backend's words as they
        // came; the channel's line says what they refused.
        {"join refused: full", std::unexpected(q::RoomLine{R::Full}), "c-old", "Voice room is full (max 12 people)",
         "Voice room is full (max 12 people)", "Voice room is full (max 12 people)", "c-voice"},
        {"join refused", std::unexpected(q::RoomLine{R::JoinRefused, room_refusal(403, "No voice here")}), "c-old",
         "Could not join voice: No voice here", "No voice here", "No voice here", "c-voice"},
        {"no devices", std::unexpected(no_microphone), "c-old", said_no_microphone, said_no_microphone,
         said_no_microphone, "c-voice"},
        {"left", std::optional<std::string>(), "c-old", std::nullopt, std::nullopt, "Left voice"},
        {"joined", std::optional<std::string>("c-voice"), "c-voice", "Connecting voice…", std::nullopt,
         "Joined voice — mesh connecting"},
    };
    for (const auto& c : cases) {
        q::AppState s = in_voice_channel();
        s.voice.voice_channel_id = "c-old";
        s.voice.room_line = q::RoomLine{R::Connected};
        EXPECT_TRUE(post_voice(s, msg::VoiceJoinLeaveDone{c.result, c.join_asked}).is_none()) << c.name;
        EXPECT_EQ(s.voice.voice_channel_id, c.channel) << c.name;
        EXPECT_EQ(q::status::room_line_text(s), c.shown) << c.name;
        EXPECT_EQ(q::status::server_area_text(s), c.server_error) << c.name;
        EXPECT_EQ(q::testing::shown_toast(s), c.toast) << c.name;
        const bool refused = s.voice.join_refused.has_value();
        EXPECT_EQ(refused, c.join_asked && !c.result) << c.name;
        // Back in the room the user is in: its own line, not the other channel's refusal.
        if (refused) {
            s.conversations.selected_conversation_id = "c-old";
            EXPECT_EQ(q::status::room_line_text(s), "Voice connected") << c.name;
        }
    }
}

TEST(VoiceRoomReducer, AJoinEndsTheLocalCallSessionAndLivensTheSameMuteSwitches) {
    q::AppState s = in_voice_channel();
    s.calls.my_call = q::api::MyCall{"call-7", false, "active", "Bob", "offer"};
    s.calls.active_call = q::api::call_role::Callee{"call-7", "offer"};
    s.calls.call_key = "callee-call-7";
    s.calls.call_line = q::CallLine{q::CallCause::Connected};
    s.calls.mic_muted->store(true);
    s.calls.speaker_muted->store(true);
    const auto mic = s.calls.mic_muted;
    const auto speaker = s.calls.speaker_muted;

    // A failed join leaves the call alone.
    answered(s, std::unexpected(q::RoomLine{q::RoomCause::JoinRefused, room_refusal(403, "Not allowed")}));
    EXPECT_EQ(s.calls.call_key, "callee-call-7");
    EXPECT_TRUE(mic->load());

    answered(s, std::optional<std::string>("c-voice"));
    EXPECT_FALSE(s.calls.active_call);
    EXPECT_FALSE(s.calls.call_key);
    // What the card shows of the call stays.
    EXPECT_EQ(q::status::call_line_text(s), "Connected");
    EXPECT_TRUE(s.calls.my_call);
    // The room's microphone and speaker read these very switches: live again, not replaced.
    EXPECT_EQ(s.calls.mic_muted, mic);
    EXPECT_EQ(s.calls.speaker_muted, speaker);
    EXPECT_FALSE(mic->load());
    EXPECT_FALSE(speaker->load());
}

TEST(VoiceRoomReducer, TheRoomsEventsSetItsStatusLineAndItsFailuresTheChatsErrorLine) {
    using K = q::api::VoiceRoomEventKind;
    using S = q::api::VoiceRoomSaid;
    using E = q::api::VoiceRoomEvent;
    using Device = q::api::DeviceFailure::Device;
    using DeviceKind = q::api::DeviceFailure::Kind;
    struct Case {
        E event;
        std::optional<std::string> status, chat_error;
    };
    const Case cases[] = {
        {E::of(K::Connecting), "Connecting voice…", std::nullopt},
        {E::of(K::Connected), "Voice connected", std::nullopt},
        {E::status(S::Joining), "Joining voice room…", std::nullopt},
        {E::status(S::InVoice, 0), "In voice · waiting for others…", std::nullopt},
        {E::status(S::InVoice, 11), "In voice · 11 connection(s)", std::nullopt},
        {E::status(S::LinkNotStarted, std::string("the webrtcbin element is not installed")),
         "Could not start peer link: the webrtcbin element is not installed", std::nullopt},
        {E::status(S::NoMicrophoneTrack), "Could not attach microphone track", std::nullopt},
        {E::status(S::OfferNotMade, std::string("the connection is closed")),
         "Could not make a voice offer: the connection is closed", std::nullopt},
        {E::status(S::OfferNotSet), "Could not set local offer", std::nullopt},
        {E::status(S::NoLocalOffer), "Missing local description", std::nullopt},
        {E::status(S::OfferRefused, std::string("You cannot talk with this user")),
         "Could not link with a member: You cannot talk with this user", std::nullopt},
        {E::status(S::OfferNotPublished), "Could not publish voice offer", std::nullopt},
        {E::status(S::MemberSilent, 10), "Lost contact with a member: nothing arrived for 10 seconds", std::nullopt},
        {E::status(S::MemberSilent, 1), "Lost contact with a member: nothing arrived for 1 second", std::nullopt},
        // Ended while still joined: the last line stays.
        {E::of(K::Ended), "Joining voice room…", std::nullopt},
        {E::error({Device::Microphone, DeviceKind::NotFound}),
         "No microphone found. Plug one in or pick a different input in Settings.",
         "No microphone found. Plug one in or pick a different input in Settings."},
        {E::error({Device::Speaker, DeviceKind::CannotOpen, "Access denied"}), "Could not open the speaker: Access denied.",
         "Could not open the speaker: Access denied."},
        {E::of(K::RoomFull), "Voice room is full (max 12 people)", "Voice room is full (max 12 people)"},
    };
    for (const auto& c : cases) {
        q::AppState s = in_voice_channel();
        s.voice.voice_channel_id = "c-voice";
        s.voice.room_line = q::RoomLine{q::RoomCause::Joining};
        EXPECT_TRUE(post_voice(s, msg::SubscriptionStreamEvent{c.event, "c-voice"}).is_none());
        EXPECT_EQ(q::status::room_line_text(s), c.status) << c.status.value_or("");
        EXPECT_EQ(q::status::chat_text(s), c.chat_error) << c.status.value_or("");
    }

    // The room's failure stays on the conversation's line when the room says more after it; the
    // next join clears it.
    q::AppState s = in_voice_channel();
    s.voice.voice_channel_id = "c-voice";
    post_voice(s, msg::SubscriptionStreamEvent{E::of(K::RoomFull), "c-voice"});
    post_voice(s, msg::SubscriptionStreamEvent{E::of(K::Connected), "c-voice"});
    EXPECT_EQ(q::status::room_line_text(s), "Voice connected");
    EXPECT_EQ(q::status::chat_text(s), "Voice room is full (max 12 people)");
    answered(s, std::optional<std::string>("c-voice"));
    EXPECT_FALSE(q::status::chat_text(s));
}

TEST(VoiceRoomReducer, ALeftRoomsLateEventsChangeNothingButItsEndClearsTheLine) {
    using K = q::api::VoiceRoomEventKind;
    q::AppState s = in_voice_channel();
    s.voice.voice_channel_id = "c-voice";
    post_voice(s, msg::LeaveVoice{});
    // Still on its way from the session that the leave stopped.
    post_voice(s, msg::SubscriptionStreamEvent{q::api::VoiceRoomEvent::of(K::Connected), "c-voice"});
    post_voice(s, msg::SubscriptionStreamEvent{q::api::VoiceRoomEvent::error({q::api::DeviceFailure::Device::Speaker, q::api::DeviceFailure::Kind::Late}), "c-voice"});
    EXPECT_FALSE(q::status::room_line_text(s));
    EXPECT_FALSE(q::status::chat_text(s));

    // In no room, the end of one clears whatever line is left.
    s.voice.room_line = q::RoomLine{q::RoomCause::Waiting};
    post_voice(s, msg::SubscriptionStreamEvent{q::api::VoiceRoomEvent::of(K::Ended), "c-voice"});
    EXPECT_FALSE(q::status::room_line_text(s));

    // Moved on to another room: the old room's events, its end included, leave the new line be.
    answered(s, std::optional<std::string>("c-next"));
    for (const auto& e : {q::api::VoiceRoomEvent::of(K::Connected), q::api::VoiceRoomEvent::of(K::Ended)})
        post_voice(s, msg::SubscriptionStreamEvent{e, "c-voice"});
    EXPECT_EQ(q::status::room_line_text(s), "Connecting voice…");
}
