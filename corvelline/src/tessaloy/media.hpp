#pragma once
// Media streams over a session: a MediaStart, the data cut into MediaFrames, and a MediaEnd.
#include <cstdint>
#include <string>

#include "tessaloy/session.hpp"

namespace tessaloy {

// Every frame fits one session fragment with its header, so each travels as one wire frame.
inline constexpr std::size_t MEDIA_FRAME_BYTES = 49'152;

// Sends one photo as a media stream with the session's next stream id. The first error ends it;
// nothing after it is sent.
Task<Status> photo_send(Session& session, ByteView data, std::string content_type, std::uint32_t width,
                        std::uint32_t height);

}  // namespace tessaloy
