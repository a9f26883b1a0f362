/*
 * Checks the parts of the realtime socket that need no connection: the URL it opens, the way from
 * a frame's text to the receivers, and the waits between reconnects. Frames go through a real
 * broadcast, so a receiver has to subscribe before the text is parsed.
 */
#include "net/realtime/ws_frame.hpp"

#include <gtest/gtest.h>

using namespace quorvane;
using namespace std::chrono_literals;

TEST(SocketUrl, DerivesTheSchemeAndEncodesTheToken) {
    struct Case {
        const char* base;
        const char* token;
        const char* url;
    } cases[] = {
        {"https://api.example.com//", "abc", "wss://api.example.com/ws?token=abc"},
        {"http://127.0.0.1:8080", "abc", "ws://127.0.0.1:8080/ws?token=abc"},
        {"ftp://x", "t", "wss://ftp://x/ws?token=t"},
        {"api.example.com", "t", "wss://api.example.com/ws?token=t"},
        {"", "t", "wss:///ws?token=t"},
        {"https://h", "a+b/c=d", "wss://h/ws?token=a%2Bb%2Fc%3Dd"},
        {"https://h", "-._~", "wss://h/ws?token=-._~"},
        {"https://h", "", "wss://h/ws?token="},
        {"https://h", "é", "wss://h/ws?token=%C3%A9"},
    };
    for (const auto& c : cases) EXPECT_EQ(ws::socket_url(c.base, c.token), c.url) << c.base << " " << c.token;
}

// What a frame means is the records' table (tests/records/frame_records_test.cpp); the socket
// publishes what it decodes, and only that.
TEST(ParseFrame, PublishesDecodedFramesToCurrentReceiversOnly) {
    runtime::Broadcast<api::RealtimeFrame> events(ws::realtime_capacity);
    ws::parse_frame(events, R"({"type":"presence"})");  // nobody listens yet: lost
    auto rx = events.subscribe();
    // The first four texts must publish nothing, the last of them being broken JSON. So the first
    // receive below yields the fifth, and the second finds nothing.
    for (const char* text : {R"({"type":"pong"})", R"({"type":"unknown"})", R"({"type":"typing"})", "{",
                             R"({"type":"friend_request.new","channel":"c1"})"})
        ws::parse_frame(events, text);
    auto first = rx.try_recv();
    ASSERT_TRUE(first);
    const api::RealtimeFrame expected = api::ChangeNotice{api::Wakes::FriendLists, "c1"};
    EXPECT_EQ(std::get<api::RealtimeFrame>(*first), expected);
    EXPECT_FALSE(rx.try_recv());
}

TEST(Reconnect, DelaysDoubleUpToThirtySeconds) {
    std::vector<std::chrono::milliseconds> waits{ws::first_reconnect_delay};
    while (waits.size() < 8) waits.push_back(ws::next_reconnect_delay(waits.back()));
    // 16 s doubled would be 32 s, so the cap takes effect at the sixth wait and holds from there.
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s}));
    EXPECT_EQ(ws::ping_text.size(), 15u);
}
