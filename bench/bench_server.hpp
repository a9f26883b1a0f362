#pragma once
// What the benchmarks of large servers share: a server chosen with its channels, members of the
// given count and an open channel of 50 messages, and the table of server sizes they run over.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "bench_conversation.hpp"
#include "server_sizes.hpp"

namespace quorvane::bench {

inline constexpr int server_authors = 7;

inline std::int64_t wall_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

//! Server "s1" chosen, with `channels` channels (every tenth a voice channel), `members` members
//! (every hundredth a bot, a third seen just now, every `role_every`th with a role) and the first
//! channel open with 50 messages of the first authors, whose avatars are in the image cache.
inline void open_big_server(AppState& s, int channels, int members, int role_every) {
    api::Server server;
    server.server_id = "s1";
    server.name = "Big server";
    s.servers.servers = {server};
    s.servers.selected_server_id = "s1";
    for (int i = 0; i < channels; ++i) {
        api::Channel c;
        c.conversation_id = "ch" + std::to_string(i);
        c.name = "channel-" + std::to_string(i);
        c.channel_type = i % 10 == 9 ? "voice" : "text";
        c.position = i;
        s.servers.channels.push_back(std::move(c));
    }
    const std::int64_t now = wall_ms();
    std::vector<api::Member> list;
    list.reserve(static_cast<std::size_t>(members));
    for (int i = 0; i < members; ++i) {
        api::Member m;
        m.user_id = "u" + std::to_string(i);
        m.display_name = "Member " + std::to_string(i);
        m.username = "member" + std::to_string(i);
        m.avatar_color = "#4DB884";
        m.avatar_image_url = avatar_url(i % server_authors);
        m.is_bot = i % 100 == 0;
        m.last_seen_at = i % 3 == 0 ? now : now - 86'400'000;
        if (i % role_every == 0) m.roles = {{"r1", "Regular", "#3FB36B"}};
        list.push_back(std::move(m));
    }
    s.servers.members = std::move(list);
    s.conversations.selected_conversation_id = "ch0";
    s.conversations.selected_conversation_kind = "channel";
    for (int i = 0; i < 50; ++i) {
        api::Message m;
        m.id = "m" + std::to_string(i);
        m.author_id = "u" + std::to_string(i % server_authors);
        m.author_name = "Member " + std::to_string(i % server_authors);
        m.author_avatar_image_url = avatar_url(i % server_authors);
        m.body = "message number " + std::to_string(i);
        m.kind = "text";
        m.sent_at = now - 3'600'000 + i * 1'000;
        s.conversations.messages.push_back(std::move(m));
    }
    cache_avatars(s, server_authors);
}

}  // namespace quorvane::bench
