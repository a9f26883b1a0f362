#include "tessaloy/media.hpp"

#include <algorithm>

namespace tessaloy {

namespace {

// Takes the message by reference and the caller keeps it in a local: g++ 12 destroys a temporary
// built inside an awaited call twice (docs/toolchain.md, rules 5 and 9).
Task<Status> write(Session& session, const AppMessage& message) {
  auto bytes = encode(message);
  if (!bytes) co_return fail(bytes.error());
  auto writing = session.write_message(*bytes);
  co_return co_await std::move(writing);
}

}  // namespace

Task<Status> photo_send(Session& session, ByteView data, std::string content_type, std::uint32_t width,
                        std::uint32_t height) {
  const std::uint32_t stream_id = session.next_stream_id();
  const AppMessage start = msg::MediaStart{stream_id, MediaKind::Photo, width, height, std::move(content_type)};
  auto starting = write(session, start);
  auto started = co_await std::move(starting);
  if (!started) co_return started;
  std::uint32_t seq = 0;
  for (std::size_t at = 0; at < data.size(); at += MEDIA_FRAME_BYTES) {
    const auto piece = data.subspan(at, std::min(MEDIA_FRAME_BYTES, data.size() - at));
    const AppMessage frame = msg::MediaFrame{stream_id, seq, Bytes(piece.begin(), piece.end())};
    auto sending = write(session, frame);
    auto sent = co_await std::move(sending);
    if (!sent) co_return sent;
    if (seq != UINT32_MAX) ++seq;
  }
  const AppMessage end = msg::MediaEnd{stream_id};
  auto ending = write(session, end);
  co_return co_await std::move(ending);
}

}  // namespace tessaloy
