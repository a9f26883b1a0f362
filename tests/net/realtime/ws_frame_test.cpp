#include "net/realtime/ws_frame.hpp"

#include <gtest/gtest.h>

#include "records/value/rest_json.hpp"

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

TEST(ReadFrame, KeepsOnlyMessagesThatCarryAnEvent) {
    const char* dropped[] = {
        "not json", "[1,2]", "{}", R"({"type":5})", R"({"type":""})", R"({"type":"pong"})", "\"presence\"",
    };
    for (const char* text : dropped) EXPECT_FALSE(ws::read_frame(text)) << text;

    struct Case {
        const char* text;
        ws::RealtimeFrame frame;
    } kept[] = {
        {R"({"type":"Pong"})", {"Pong", "", nullptr}},
        {R"({"type":"typing","channel":"c1","payload":{"user_id":"u"}})",
         {"typing", "c1", api::RestValue{{"user_id", "u"}}}},
        {R"({"type":"message.new","channel":7})", {"message.new", "", nullptr}},
        {R"({"type":"presence","payload":[1,"x"]})", {"presence", "", api::RestValue::array({1, "x"})}},
        {R"({"type":"presence","payload":null})", {"presence", "", nullptr}},
    };
    for (const auto& c : kept) {
        auto frame = ws::read_frame(c.text);
        ASSERT_TRUE(frame) << c.text;
        EXPECT_EQ(*frame, c.frame) << c.text;
    }
}

// Frames are read like REST bodies: nothing unreadable throws, and nesting stops at the limit.
TEST(ReadFrame, DropsFramesNoFloatOrStackCanHold) {
    auto frame_with = [](const std::string& payload) { return R"({"type":"presence","payload":)" + payload + "}"; };
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    for (const auto& text : {frame_with("1e400"), frame_with("-1e309"), frame_with(nested(api::max_json_depth)),
                             frame_with(nested(100000))})
        EXPECT_FALSE(ws::read_frame(text)) << text.substr(0, 60);
    // The frame's own object is the first level: its payload may take the other 127.
    auto frame = ws::read_frame(frame_with(nested(api::max_json_depth - 1)));
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->type, "presence");
}

TEST(ParseFrame, PublishesToCurrentReceiversOnly) {
    runtime::Broadcast<ws::RealtimeFrame> events(ws::realtime_capacity);
    ws::parse_frame(events, R"({"type":"presence"})");  // nobody listens yet: lost
    auto rx = events.subscribe();
    ws::parse_frame(events, R"({"type":"pong"})");
    ws::parse_frame(events, R"({"type":"friend_request.new"})");
    auto first = rx.try_recv();
    ASSERT_TRUE(first);
    EXPECT_EQ(std::get<ws::RealtimeFrame>(*first).type, "friend_request.new");
    EXPECT_FALSE(rx.try_recv());
}

TEST(Reconnect, DelaysDoubleUpToThirtySeconds) {
    std::vector<std::chrono::milliseconds> waits{ws::first_reconnect_delay};
    while (waits.size() < 8) waits.push_back(ws::next_reconnect_delay(waits.back()));
    EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s}));
    EXPECT_EQ(ws::ping_text.size(), 15u);
}
