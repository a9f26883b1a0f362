/*
 * Turns application messages into bytes and back: a code byte, then the fixed fields, then strings
 * or raw data. The variant's index ties the two directions together, since encode and kind_name
 * use it to look up `kinds`, while decode finds the row by code and passes its index to
 * decode_body. The table, the variant and the switch in decode_body must therefore keep the same
 * order. decode checks the minimum length once, and the fixed-offset reads in decode_body rely on
 * that check.
 */
#include "tessaloy/protocol.hpp"

#include <array>

namespace tessaloy {

namespace {

using namespace msg;

struct Kind {
  std::uint8_t code;
  // Covers the fixed fields only: FileMeta is 1 + 4 + 8 = 13. Lengths inside strings are checked
  // by read_string.
  std::size_t min_len;  // with the code byte
  // Null where min_len is 1, because decode has already turned away empty input and such a kind
  // cannot be too short.
  const char* short_text;
  const char* name;
};

// Indexed like the AppMessage alternatives.
constexpr std::array<Kind, 17> kinds = {{
    {0x01, 1, nullptr, "Text"},
    {0x02, 1, nullptr, "Binary"},
    {0x10, 13, "file meta short", "FileMeta"},
    {0x11, 9, "file chunk short", "FileChunk"},
    {0x12, 6, "file end short", "FileEnd"},
    {0x20, 14, "media start short", "MediaStart"},
    {0x21, 9, "media frame short", "MediaFrame"},
    {0x22, 5, "media end short", "MediaEnd"},
    {0x30, 1, nullptr, "Ping"},
    {0x31, 1, nullptr, "Pong"},
    {0x32, 1, nullptr, "Rekey"},
    {0x33, 1, nullptr, "SasAck"},
    {0x40, 13, "vc offer/answer short", "VcOffer"},
    {0x41, 13, "vc offer/answer short", "VcAnswer"},
    {0x42, 19, "vc video short", "VcVideo"},
    {0x43, 19, "vc audio short", "VcAudio"},
    {0x44, 6, "vc control short", "VcControl"},
}};

// Unknown values are folded into Other, so the byte itself is lost: 9 decodes to Other and would
// be encoded again as 255.
MediaKind media_kind(std::uint8_t b) { return b >= 1 && b <= 4 ? static_cast<MediaKind>(b) : MediaKind::Other; }

// Writes no length, so these bytes must come last in a message; the reader takes everything up to
// the end.
void put_rest(Bytes& out, ByteView b) { out.insert(out.end(), b.begin(), b.end()); }

// Appends the body after the code byte that encode has already pushed. Field order and widths here
// must match the offsets in decode_body.
struct Encoder {
  Bytes& out;
  // Not checked for UTF-8 here, though decode refuses text that isn't.
  Status operator()(const Text& m) { put_rest(out, as_bytes(m.text)); return {}; }
  Status operator()(const Binary& m) { put_rest(out, m.data); return {}; }
  Status operator()(const FileMeta& m) {
    put_be(out, m.id);
    put_be(out, m.size);
    if (auto s = write_string(out, m.content_type); !s) return s;
    return write_string(out, m.name);
  }
  Status operator()(const FileChunk& m) { put_be(out, m.id); put_be(out, m.index); put_rest(out, m.data); return {}; }
  Status operator()(const FileEnd& m) {
    put_be(out, m.id);
    // A presence byte; the string follows only when it is 1.
    out.push_back(m.sha256_hex ? 1 : 0);
    return m.sha256_hex ? write_string(out, *m.sha256_hex) : Status{};
  }
  Status operator()(const MediaStart& m) {
    put_be(out, m.stream_id);
    out.push_back(static_cast<std::uint8_t>(m.kind));
    put_be(out, m.width);
    put_be(out, m.height);
    return write_string(out, m.content_type);
  }
  Status operator()(const MediaFrame& m) { put_be(out, m.stream_id); put_be(out, m.seq); put_rest(out, m.data); return {}; }
  Status operator()(const MediaEnd& m) { put_be(out, m.stream_id); return {}; }
  Status operator()(const Ping& m) { put_rest(out, m.data); return {}; }
  Status operator()(const Pong& m) { put_rest(out, m.data); return {}; }
  Status operator()(const Rekey&) { return {}; }
  Status operator()(const SasAck& m) { out.push_back(m.ok ? 1 : 0); return {}; }
  // Also serves VcAnswer, which has no overload of its own and converts to its base. Only the code
  // byte tells the two apart.
  Status operator()(const VcOffer& m) {
    put_be(out, m.width);
    put_be(out, m.height);
    put_be(out, m.fps);
    for (auto* s : {&m.profile, &m.video_codec, &m.audio_codec})
      if (auto r = write_string(out, *s); !r) return r;
    return {};
  }
  Status operator()(const VcVideo& m) {
    // 8 + 4 + 2 + 2 bytes, then codec and flags: with the code byte, 19 before the data.
    put_be(out, m.pts_ms); put_be(out, m.seq); put_be(out, m.width); put_be(out, m.height);
    out.push_back(m.codec); out.push_back(m.flags); put_rest(out, m.data);
    return {};
  }
  Status operator()(const VcAudio& m) {
    put_be(out, m.pts_ms); put_be(out, m.seq); out.push_back(m.codec); put_be(out, m.sample_rate);
    out.push_back(m.channels); put_rest(out, m.data);
    return {};
  }
  Status operator()(const VcControl& m) { out.push_back(m.kind); put_be(out, m.value); return {}; }
};

// Copies, so the message doesn't depend on the input buffer. `from` may equal the length, which
// gives empty data.
Bytes rest_of(ByteView b, std::size_t from) { return Bytes(b.begin() + static_cast<std::ptrdiff_t>(from), b.end()); }

// The body's decoders; `b` is the whole message and its length is at least the kind's minimum.
template <class T>
Result<T> read_offer(ByteView b) {
  T m;
  m.width = get_be<std::uint32_t>(&b[1]);
  m.height = get_be<std::uint32_t>(&b[5]);
  m.fps = get_be<std::uint32_t>(&b[9]);
  // Strings are read from the body without its code byte, so positions are one less than in `b`:
  // the first string, at b[13], is at 12 here.
  ByteView body = b.subspan(1);
  std::size_t pos = 12;
  for (auto* s : {&m.profile, &m.video_codec, &m.audio_codec}) {
    auto r = read_string(body, pos);
    if (!r) return fail(r.error());
    *s = std::move(*r);
  }
  return m;
}

// `index` is a row of `kinds`, and the default case is the last one, 16.
Result<AppMessage> decode_body(std::size_t index, ByteView b) {
  ByteView body = b.subspan(1);
  switch (index) {
    case 0:
      if (!is_utf8(body)) return fail(TransportError::protocol("text not utf-8"));
      return Text{std::string(as_text(body))};
    case 1: return Binary{rest_of(b, 1)};
    case 2: {
      FileMeta m{get_be<std::uint32_t>(&b[1]), get_be<std::uint64_t>(&b[5]), {}, {}};
      std::size_t pos = 12;
      auto ct = read_string(body, pos);
      if (!ct) return fail(ct.error());
      auto name = read_string(body, pos);
      if (!name) return fail(name.error());
      m.content_type = std::move(*ct);
      m.name = std::move(*name);
      return m;
    }
    case 3: return FileChunk{get_be<std::uint32_t>(&b[1]), get_be<std::uint32_t>(&b[5]), rest_of(b, 9)};
    case 4: {
      FileEnd m{get_be<std::uint32_t>(&b[1]), std::nullopt};
      // Any value but 1 means no hash. The string then starts at b[6], which is position 5 in
      // `body`.
      if (b[5] == 1) {
        std::size_t pos = 5;
        auto s = read_string(body, pos);
        if (!s) return fail(s.error());
        m.sha256_hex = std::move(*s);
      }
      return m;
    }
    case 5: {
      MediaStart m{get_be<std::uint32_t>(&b[1]), media_kind(b[5]), get_be<std::uint32_t>(&b[6]),
                   get_be<std::uint32_t>(&b[10]), {}};
      std::size_t pos = 13;
      auto s = read_string(body, pos);
      if (!s) return fail(s.error());
      m.content_type = std::move(*s);
      return m;
    }
    case 6: return MediaFrame{get_be<std::uint32_t>(&b[1]), get_be<std::uint32_t>(&b[5]), rest_of(b, 9)};
    case 7: return MediaEnd{get_be<std::uint32_t>(&b[1])};
    case 8: return Ping{rest_of(b, 1)};
    case 9: return Pong{rest_of(b, 1)};
    case 10: return Rekey{};
    // The minimum is the code byte alone, so an ack without its flag is accepted and counts as not
    // ok.
    case 11: return SasAck{b.size() > 1 && b[1] != 0};
    case 12: {
      auto m = read_offer<VcOffer>(b);
      if (!m) return fail(m.error());
      return *m;
    }
    case 13: {
      auto m = read_offer<VcAnswer>(b);
      if (!m) return fail(m.error());
      return *m;
    }
    case 14:
      return VcVideo{get_be<std::uint64_t>(&b[1]), get_be<std::uint32_t>(&b[9]), get_be<std::uint16_t>(&b[13]),
                     get_be<std::uint16_t>(&b[15]), b[17], b[18], rest_of(b, 19)};
    case 15:
      return VcAudio{get_be<std::uint64_t>(&b[1]), get_be<std::uint32_t>(&b[9]), b[13], get_be<std::uint32_t>(&b[14]),
                     b[18], rest_of(b, 19)};
    default: return VcControl{b[1], get_be<std::uint32_t>(&b[2])};
  }
}

}  // namespace

// On success `pos` ends just past the string, ready for the next call: a length of 3 read at 0
// takes bytes 2 to 4 and leaves `pos` at 5. After a failure `pos` may already have moved past the
// length.
Result<std::string> read_string(ByteView bytes, std::size_t& pos) {
  // `pos` is compared first because the subtraction is unsigned and would wrap if it lay beyond
  // the end.
  if (pos > bytes.size() || bytes.size() - pos < 2) return fail(TransportError::protocol("string len truncated"));
  std::size_t len = get_be<std::uint16_t>(&bytes[pos]);
  pos += 2;
  if (bytes.size() - pos < len) return fail(TransportError::protocol("string body truncated"));
  ByteView body = bytes.subspan(pos, len);
  if (!is_utf8(body)) return fail(TransportError::protocol("string not utf-8"));
  pos += len;
  return std::string(as_text(body));
}

Status write_string(Bytes& out, std::string_view text) {
  // 65535 is the longest length a u16 can hold; checking first means the cast below loses nothing,
  // and `out` is untouched on failure.
  if (text.size() >= 65536) return fail(TransportError::protocol("string too long"));
  put_be<std::uint16_t>(out, static_cast<std::uint16_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  return {};
}

Result<Bytes> encode(const AppMessage& message) {
  Bytes out;
  out.push_back(kinds[message.index()].code);
  // A string that is too long fails the whole message, and the partly filled buffer is discarded.
  if (auto s = std::visit(Encoder{out}, message); !s) return fail(s.error());
  return out;
}

Result<AppMessage> decode(ByteView bytes) {
  if (bytes.empty()) return fail(TransportError::protocol("empty app message"));
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].code != bytes[0]) continue;
    if (bytes.size() < kinds[i].min_len) return fail(TransportError::protocol(kinds[i].short_text));
    return decode_body(i, bytes);
  }
  // Spells the byte as two digits, high half first: 0x7f becomes "7" and "f".
  static constexpr char hex[] = "0123456789abcdef";
  std::string code{hex[bytes[0] >> 4], hex[bytes[0] & 15]};
  return fail(TransportError::protocol("unknown msg type 0x" + code));
}

std::string_view kind_name(const AppMessage& message) { return kinds[message.index()].name; }

}  // namespace tessaloy
