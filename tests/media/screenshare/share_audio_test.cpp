// The system audio of a local share: the user's choice, silenced while the peer has muted it,
// and never switched on by the peer against the user.
#include <gtest/gtest.h>

#include "media/call/share_control.hpp"

namespace q = quorvane;

TEST(ShareAudio, ThePeersMuteSilencesButNeverOverridesTheUsersChoice) {
    enum Step { Start, StartOff, UserOn, UserOff, PeerMutes, PeerUnmutes, End };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool on;  // the running share's flag afterwards
    };
    const std::vector<Case> cases{
        {"the user's choice", {Start}, true},
        {"off by the user", {StartOff}, false},
        {"the peer mutes", {Start, PeerMutes}, false},
        {"the peer unmutes: the user's choice again", {Start, PeerMutes, PeerUnmutes}, true},
        {"the peer's unmute never switches on what the user switched off", {StartOff, PeerMutes, PeerUnmutes}, false},
        {"nor does an unmute out of turn", {StartOff, PeerUnmutes}, false},
        {"the user switches on while the peer has it muted", {StartOff, PeerMutes, UserOn}, false},
        {"... and it comes on when the peer unmutes", {StartOff, PeerMutes, UserOn, PeerUnmutes}, true},
        {"the peer's mute holds for the next share", {Start, PeerMutes, End, Start}, false},
        {"the user switches off mid-share", {Start, UserOff}, false},
    };
    for (const auto& k : cases) {
        q::media::ShareAudio audio;
        q::media::SharedFlag flag;
        for (Step s : k.steps) {
            switch (s) {
                case Start: flag = audio.start(true); break;
                case StartOff: flag = audio.start(false); break;
                case UserOn: audio.set_user_choice(true); break;
                case UserOff: audio.set_user_choice(false); break;
                case PeerMutes: audio.set_peer_muted(true); break;
                case PeerUnmutes: audio.set_peer_muted(false); break;
                case End: audio.end(); break;
            }
        }
        ASSERT_TRUE(flag) << k.what;
        EXPECT_EQ(flag->load(), k.on) << k.what;
    }
    // After its share ended, a flag is left as it was: the user's switch no longer reaches it.
    q::media::ShareAudio audio;
    const auto ended = audio.start(true);
    audio.end();
    audio.set_user_choice(false);
    audio.set_peer_muted(true);
    EXPECT_TRUE(ended->load());
}
