// The realtime frame table: what each type the backend sends decodes to, and what is dropped.
#include "records/frame_records.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "records/value/rest_json.hpp"

namespace q = quorvane;
using q::api::CallSignal;
using q::api::ChangeNotice;
using q::api::RealtimeFrame;
using q::api::TypingNotice;
using q::api::VoiceLinkSignal;
using LinkKind = q::api::VoiceLinkSignalKind;
using W = q::api::Wakes;
using Kind = q::api::CallSignalKind;

namespace {

constexpr W server_change = W::ServerLists | W::Conversations | W::GroupKeys;
constexpr W member_gone_or_come = server_change | W::MyServers;
constexpr W message_change = W::Messages | W::GroupKeyMessages;

ChangeNotice notice(W wakes, std::string channel = {}, std::optional<std::string> server = std::nullopt) {
    return {wakes, std::move(channel), std::move(server)};
}

ChangeNotice named_presence(std::string user_id, std::optional<std::string> name = std::nullopt,
                            std::optional<std::string> avatar_key = std::nullopt) {
    ChangeNotice n = notice(W::MemberPresence);
    n.user_id = std::move(user_id);
    n.display_name = std::move(name);
    n.avatar_key = std::move(avatar_key);
    return n;
}

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

std::string type_of(const std::string& text) {
    auto json = q::api::parse_rest_json(text);
    return json && json->contains("type") ? json->at("type").get<std::string>() : std::string();
}

}  // namespace

TEST(RealtimeFrames, EachTypeOfTheTableDecodesToItsValue) {
    struct Case {
        std::string text;
        RealtimeFrame frame;
    };
    const Case cases[] = {
        // One that names nobody has the friends and member lists read again, no other friend list.
        {R"({"type":"presence","channel":"x","payload":[1]})",
         notice(W::Friends | W::MemberPresence | W::MemberList, "x")},
        // A notice that names its user has the rows that show them look them up; every list stays.
        {R"({"type":"presence","payload":{"user_id":"u7"}})", named_presence("u7")},
        {R"({"type":"presence","payload":{"user":{"id":"u8","display_name":"Ann"}}})", named_presence("u8", "Ann")},
        // What the decoders read is the same beside lists and deeper objects, which are never built.
        {R"({"type":"presence","payload":{"friends":[{"user_id":"x"}],"user":{"id":"u8","roles":["r"],"display_name":"Ann",)"
         R"("profile":{"display_name":"not this"}},"user_id":"u8"},"members":[1,2]})",
         named_presence("u8", "Ann")},
        {R"({"type":"server.updated","payload":{"members":[{"server_id":"s0"}],"server_id":"s1","server":{"id":"s2"}}})",
         notice(W::ServerLists | W::MyServers | W::GroupKeys, "", "s1")},
        // The name and picture a notice gives of its user; a username alone is no display name.
        {R"({"type":"presence","payload":{"user_id":"u9","displayName":"Bo","avatar_storage_key":"k9"}})",
         named_presence("u9", "Bo", "k9")},
        {R"({"type":"presence","payload":{"user_id":"u9","username":"bo","avatarStorageKey":""}})",
         named_presence("u9", std::nullopt, "")},
        {R"({"type":"presence","payload":{"user_id":""}})", notice(W::Friends | W::MemberPresence | W::MemberList)},
        {R"({"type":"account.updated"})", notice(W::Account, "")},
        {R"({"type":"friend_request.created"})", notice(W::FriendLists)},
        {R"({"type":"friend_request."})", notice(W::FriendLists)},
        {R"({"type":"server.updated","payload":{"server_id":"s1"}})",
         notice(W::ServerLists | W::MyServers | W::GroupKeys, "", "s1")},
        {R"({"type":"member.join","payload":{"serverId":"s1"}})", notice(member_gone_or_come, "", "s1")},
        {R"({"type":"member.kick"})", notice(member_gone_or_come)},
        {R"({"type":"member.leave","channel":7})", notice(member_gone_or_come)},
        // "server_id" wins, even over a text under "serverId"; an id that is no text names no server.
        {R"({"type":"member.role","payload":{"server_id":"s2","serverId":"s1"}})", notice(server_change, "", "s2")},
        {R"({"type":"channel.created","payload":{"server_id":7,"serverId":"s1"}})", notice(server_change)},
        {R"({"type":"channel.","payload":"s1"})", notice(server_change)},
        {R"({"type":"message.new","channel":"c1"})", notice(message_change | W::Conversations, "c1")},
        {R"({"type":"message.newer","channel":"c1"})", notice(message_change, "c1")},
        {R"({"type":"reaction.added","channel":"c1","payload":{"server_id":"s1"}})", notice(W::Messages, "c1")},
        {R"({"type":"voice.join","channel":"v1"})", notice(W::VoiceRoom, "v1")},
        {R"({"type":"voice.leave"})", notice(W::VoiceRoom)},
        {R"({"type":"typing","channel":"c1","payload":{"userId":"u-a","displayName":"Ann"}})",
         TypingNotice{"c1", {"u-a", "Ann"}}},
        {R"({"type":"typing","payload":{"user":{"id":"u-b","name":"bob"}}})", TypingNotice{"", {"u-b", "bob"}}},
        // A typist's name keeps its first 256 characters.
        {R"({"type":"typing","payload":{"userId":"u-c","displayName":")" + std::string(300, 'c') + R"("}})",
         TypingNotice{"", {"u-c", std::string(256, 'c')}}},
        {R"({"type":"call.incoming","payload":{"callId":"k1","callerDisplayName":"Ann","offerSdp":"sdp"}})",
         CallSignal{Kind::Incoming, "k1", "Ann", "sdp"}},
        {R"({"type":"call.incoming","payload":{"call_id":"k1","peer_display_name":"Ann","offer_sdp":"sdp"}})",
         CallSignal{Kind::Incoming, "k1", "Ann", "sdp"}},
        {R"({"type":"call.incoming","payload":{"display_name":"Ann","callId":5}})",
         CallSignal{Kind::Incoming, "", "Ann", ""}},
        // So does a caller's, cut between characters (a two-byte one here).
        {R"({"type":"call.incoming","payload":{"callId":"k1","callerDisplayName":")" + repeat("é", 300) + R"("}})",
         CallSignal{Kind::Incoming, "k1", repeat("é", 256), ""}},
        // Only an incoming call's frame is read for a name and an offer.
        {R"({"type":"call.answered","payload":{"call_id":"k1","offer_sdp":"sdp"}})", CallSignal{Kind::Answered, "k1"}},
        {R"({"type":"call.declined","payload":null})", CallSignal{Kind::Declined}},
        {R"({"type":"call.ended","payload":{"callId":"k1"}})", CallSignal{Kind::Ended, "k1"}},
        // The call a frame is about: the first of three keys that holds a non-empty text.
        {R"({"type":"call.answered","payload":{"call_id":"","callId":"k2","id":"k3","answerSdp":"ans"}})",
         CallSignal{Kind::Answered, "k2", "", "", "ans"}},
        {R"({"type":"call.answered","payload":{"id":"k3","answer_sdp":"ans","answerSdp":"other"}})",
         CallSignal{Kind::Answered, "k3", "", "", "ans"}},
        {R"({"type":"call.ice","payload":{"call_id":"k1","candidate":"{\"candidate\":\"c\"}"}})",
         CallSignal{Kind::Ice, "k1", "", "", "", R"({"candidate":"c"})"}},
        // A voice link's channel is the frame's, else the one its payload names.
        {R"({"type":"voice.link.offer","channel":"v1","payload":{"link_id":"l1","offerer_id":"u-a","offer_sdp":"o","conversation_id":"v9"}})",
         VoiceLinkSignal{LinkKind::Offer, "v1", "l1", "u-a", "o"}},
        {R"({"type":"voice.link.offer","payload":{"linkId":"","id":"l2","fromUserId":"u-b","offerSdp":"o","conversationId":"v2"}})",
         VoiceLinkSignal{LinkKind::Offer, "v2", "l2", "u-b", "o"}},
        {R"({"type":"voice.link.offer","payload":{"from_user_id":"u-c","offererId":"","answer_sdp":"a"}})",
         VoiceLinkSignal{LinkKind::Offer, "", "", "u-c"}},
        // Only an offer's frame is read for an offerer, only an answer's for an answer.
        {R"({"type":"voice.link.answer","channel":"v1","payload":{"linkId":"l1","answerSdp":"a","offerer_id":"u-a","offer_sdp":"o"}})",
         VoiceLinkSignal{LinkKind::Answer, "v1", "l1", "", "a"}},
        {R"({"type":"voice.link.ice","channel":"v1","payload":{"link_id":"l1","candidate":"c","answer_sdp":"a"}})",
         VoiceLinkSignal{LinkKind::Ice, "v1", "l1", "", "", "c"}},
        {R"({"type":"voice.link.ice","payload":null})", VoiceLinkSignal{LinkKind::Ice}},
        {R"({"type":"voice.link.end","payload":{"link_id":7,"id":"l3"}})", VoiceLinkSignal{LinkKind::End, "", "l3"}},
    };
    for (const auto& c : cases) {
        auto frame = q::api::read_realtime_frame(c.text);
        ASSERT_TRUE(frame) << c.text;
        EXPECT_EQ(*frame, c.frame) << c.text;
    }
    // Every row of the table has a case above (a pattern row by a type it begins).
    for (std::string_view type : q::api::realtime_frame_types()) {
        const bool covered = std::ranges::any_of(cases, [&](const Case& c) {
            const auto t = type_of(c.text);
            return type.ends_with('.') ? t.starts_with(type) : t == type;
        });
        EXPECT_TRUE(covered) << type;
    }
}

TEST(RealtimeFrames, WhatCarriesNoEventIsDropped) {
    auto with_payload = [](const std::string& payload) { return R"({"type":"presence","payload":)" + payload + "}"; };
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    const std::string dropped[] = {
        // not an event
        "not json", "[1,2]", "{}", R"({"type":5})", R"({"type":""})", R"({"type":"pong"})", "\"presence\"",
        // a type no row names: letter case counts, and a pattern needs its dot
        R"({"type":"Pong"})", R"({"type":"Presence"})", R"({"type":"presence.x"})", R"({"type":"friend_request"})",
        R"({"type":"server.updated.x"})", R"({"type":"messages.x"})", R"({"type":"voice.joined"})",
        R"({"type":"call.other"})", R"({"type":"voice.link"})", R"({"type":"voice.link.other"})",
        // a candidate frame without a candidate
        R"({"type":"call.ice","payload":{"call_id":"k1"}})", R"({"type":"call.ice","payload":{"candidate":""}})",
        // a typing notice that names no user
        R"({"type":"typing","channel":"c1"})", R"({"type":"typing","channel":"c1","payload":{"id":7}})",
        // a payload no float or stack can hold
        with_payload("1e400"), with_payload("-1e309"), with_payload(nested(q::api::max_json_depth)),
        with_payload(nested(100000)),
    };
    for (const auto& text : dropped) EXPECT_FALSE(q::api::read_realtime_frame(text)) << text.substr(0, 60);
    // The frame's own object is the first level: its payload may take the other 127.
    EXPECT_TRUE(q::api::read_realtime_frame(with_payload(nested(q::api::max_json_depth - 1))));
}

// Server lists compare the server the notice names, conversation receivers its channel; the
// others wake for any scope.
TEST(RealtimeFrames, WhichReceiversANoticeWakes) {
    struct Case {
        ChangeNotice notice;
        W receiver;
        bool wakes;
    };
    const Case cases[] = {
        {notice(W::FriendLists, "c9"), W::FriendLists, true},
        {notice(W::FriendLists), W::Conversations, false},
        {notice(server_change, "", "s1"), W::ServerLists, true},
        {notice(server_change, "", "s2"), W::ServerLists, false},
        {notice(server_change), W::ServerLists, true},
        {notice(server_change, "", ""), W::ServerLists, false},
        {notice(server_change, "", "s2"), W::GroupKeys | W::GroupKeyMessages, true},
        {notice(server_change, "", "s2"), W::MemberPresence | W::ServerLists, false},
        {notice(W::FriendLists | W::MemberPresence), W::MemberPresence | W::ServerLists, true},
        {notice(message_change, "s1"), W::Messages, true},
        {notice(message_change, "s10"), W::Messages, false},
        {notice(message_change), W::Messages, false},
        {notice(message_change, "s10"), W::GroupKeys | W::GroupKeyMessages, false},
        {notice(W::VoiceRoom, "s1"), W::VoiceRoom, true},
        {notice(W::VoiceRoom, "s2"), W::VoiceRoom, false},
        {notice(W::VoiceRoom, "s1"), W::None, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(q::api::wakes(c.notice, c.receiver, "s1"), c.wakes)
            << static_cast<int>(c.notice.wakes) << " " << c.notice.conversation_id << " "
            << c.notice.server_id.value_or("(none)") << " for " << static_cast<int>(c.receiver);
    }
}
