/*
 * Defines the message kinds as plain value structs, gathers them in the AppMessage variant and
 * declares the codec that carries them as bytes. encode and decode work on whole messages, while
 * read_string and write_string handle the strings inside them. The order of the alternatives
 * matters, because the codec uses the variant's index to find a message's code and name.
 */
#pragma once
// The application messages two peers exchange over a session, and their byte codec.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "tessaloy/bytes.hpp"
#include "tessaloy/error.hpp"

namespace tessaloy {

// The numbers are the bytes sent. Other stands for any received value outside 1 to 4.
enum class MediaKind : std::uint8_t { Photo = 1, Screen = 2, Audio = 3, Camera = 4, Other = 255 };

namespace msg {
struct Text { std::string text; bool operator==(const Text&) const = default; };
struct Binary { Bytes data; bool operator==(const Binary&) const = default; };
struct FileMeta {
  std::uint32_t id = 0; std::uint64_t size = 0; std::string content_type; std::string name;
  bool operator==(const FileMeta&) const = default;
};
struct FileChunk { std::uint32_t id = 0; std::uint32_t index = 0; Bytes data; bool operator==(const FileChunk&) const = default; };
// Without a hash, only a zero flag is sent after the id.
struct FileEnd { std::uint32_t id = 0; std::optional<std::string> sha256_hex; bool operator==(const FileEnd&) const = default; };
struct MediaStart {
  std::uint32_t stream_id = 0; MediaKind kind = MediaKind::Other; std::uint32_t width = 0; std::uint32_t height = 0;
  std::string content_type;
  bool operator==(const MediaStart&) const = default;
};
struct MediaFrame { std::uint32_t stream_id = 0; std::uint32_t seq = 0; Bytes data; bool operator==(const MediaFrame&) const = default; };
struct MediaEnd { std::uint32_t stream_id = 0; bool operator==(const MediaEnd&) const = default; };
struct Ping { Bytes data; bool operator==(const Ping&) const = default; };
struct Pong { Bytes data; bool operator==(const Pong&) const = default; };
// Carries no fields; its code byte is the whole message.
struct Rekey { bool operator==(const Rekey&) const = default; };
struct SasAck { bool ok = false; bool operator==(const SasAck&) const = default; };
struct VcOffer {
  std::uint32_t width = 0; std::uint32_t height = 0; std::uint32_t fps = 0;
  std::string profile; std::string video_codec; std::string audio_codec;
  bool operator==(const VcOffer&) const = default;
};
// Same fields and layout as the offer, but a type of its own, so the variant can tell them apart.
struct VcAnswer : VcOffer { bool operator==(const VcAnswer&) const = default; };
// The sizes are u16 here but u32 in VcOffer, so the two headers are not interchangeable.
struct VcVideo {
  std::uint64_t pts_ms = 0; std::uint32_t seq = 0; std::uint16_t width = 0; std::uint16_t height = 0;
  std::uint8_t codec = 0; std::uint8_t flags = 0; Bytes data;
  bool operator==(const VcVideo&) const = default;
};
struct VcAudio {
  std::uint64_t pts_ms = 0; std::uint32_t seq = 0; std::uint8_t codec = 0; std::uint32_t sample_rate = 0;
  std::uint8_t channels = 0; Bytes data;
  bool operator==(const VcAudio&) const = default;
};
struct VcControl { std::uint8_t kind = 0; std::uint32_t value = 0; bool operator==(const VcControl&) const = default; };
}  // namespace msg

using AppMessage = std::variant<msg::Text, msg::Binary, msg::FileMeta, msg::FileChunk, msg::FileEnd, msg::MediaStart,
                                msg::MediaFrame, msg::MediaEnd, msg::Ping, msg::Pong, msg::Rekey, msg::SasAck,
                                msg::VcOffer, msg::VcAnswer, msg::VcVideo, msg::VcAudio, msg::VcControl>;

// Fails when a string field is longer than 65535 bytes.
Result<Bytes> encode(const AppMessage& message);
// Fails on empty input, an unknown code, a message below its kind's minimum length, or a bad
// string. The result owns copies of its data, so `bytes` may be released afterwards.
Result<AppMessage> decode(ByteView bytes);

// Strings travel as a u16 length and that many UTF-8 bytes.
Result<std::string> read_string(ByteView bytes, std::size_t& pos);
// Appends to `out`. The text must be UTF-8 already: this side doesn't check, but read_string will
// refuse it otherwise.
Status write_string(Bytes& out, std::string_view text);

// The kind's name, for debug renderings of a message.
std::string_view kind_name(const AppMessage& message);

}  // namespace tessaloy
