#pragma once
// What the bridge benchmarks share: a signed-in user with a group conversation open, and the
// downloaded avatars of its authors in the image cache.
#include <QBuffer>
#include <QColor>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "state/app_state.hpp"

namespace quorvane::bench {

inline std::string avatar_url(int author) { return "http://127.0.0.1/files/avatar-" + std::to_string(author); }

//! A small decodable picture, as an avatar download brings.
inline std::vector<std::uint8_t> avatar_png(int author) {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(QColor::fromHsv(author * 40, 160, 200));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {data.begin(), data.end()};
}

//! Mia, signed in and verified, with the group conversation "c1" open and no messages yet.
inline AppState open_group_state() {
    AppState s;
    api::AuthSession me;
    me.user_id = "me";
    me.username = "mia";
    me.display_name = "Mia";
    me.email_verified = true;
    s.connection.session = me;
    s.conversations.selected_conversation_id = "c1";
    s.conversations.selected_conversation_kind = "group";
    return s;
}

//! Puts the avatars of `authors` authors into the image cache.
inline void cache_avatars(AppState& s, int authors) {
    for (int a = 0; a < authors; ++a)
        s.images.image_cache[avatar_url(a)] = std::make_shared<const std::vector<std::uint8_t>>(avatar_png(a));
}

}  // namespace quorvane::bench
