/*
 * Creates invites and converts them between the struct, a versioned binary record and prefixed
 * base64url text. A host goes from create through to_bytes to to_invite_string; a guest comes back
 * through parse and from_bytes, which reads the fields in exactly the order to_bytes writes them,
 * so the two must change together. Parsing does not look at the clock, so callers ask check_expiry
 * separately. Host and guest then feed the same room_id and token to derive_psk.
 */
#include "tessaloy/invite.hpp"

#include <limits>

#include "tessaloy/digest.hpp"
#include "tessaloy/transport/relay_address.hpp"

namespace tessaloy {

namespace {

constexpr std::string_view psk_label = "tessaloy/room-psk/v1:";  // 21 bytes, both peers
static_assert(psk_label.size() == 21);
constexpr std::string_view credential_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
constexpr std::uint8_t flag_relay = 1, flag_host_pk = 2;

bool credential_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}

TransportError truncated() { return TransportError::invalid_invite("truncated binary"); }

// One u8-length-prefixed UTF-8 text of the record.
Result<std::string> read_short_text(Cursor& in, const char* not_utf8) {
  auto len = in.take<std::uint8_t>();
  if (!len) return fail(truncated());
  auto body = in.take_bytes(*len);
  if (!body) return fail(truncated());
  if (!is_utf8(*body)) return fail(TransportError::invalid_invite(not_utf8));
  return std::string(as_text(*body));
}

// The length is cut to one byte without a test here, so callers keep the text within 255 bytes:
// credentials by validate_credential, addresses by the check in to_bytes.
void write_short_text(Bytes& out, std::string_view s) {
  out.push_back(static_cast<std::uint8_t>(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

}  // namespace

Result<std::uint64_t> unix_seconds_now() {
  auto since = std::chrono::system_clock::now().time_since_epoch();
  if (since.count() < 0)
    return fail(TransportError::invalid_invite("system clock error: clock is before the Unix epoch"));
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

// Sizes are in bytes, with 8 and 64 both allowed. The messages carry the field's name but not its
// value, so a refused token does not end up in an error text.
Status validate_credential(std::string_view name, std::string_view value) {
  if (value.size() < 8)
    return fail(TransportError::invalid_credentials(std::string(name) + " must be at least 8 characters"));
  if (value.size() > 64)
    return fail(TransportError::invalid_credentials(std::string(name) + " must be at most 64 characters"));
  for (char c : value)
    if (!credential_char(c))
      return fail(TransportError::invalid_credentials(std::string(name) + " must match [A-Za-z0-9_.-]"));
  return {};
}

std::string random_credential(std::size_t length) {
  std::string out;
  out.reserve(length);
  std::array<std::uint8_t, 32> pool{};
  while (out.size() < length) {
    random_bytes(pool);
    for (auto b : pool) {
      if (out.size() == length) break;
      // The low six bits index the 64 symbols, so the index stays in range and each symbol answers
      // to four byte values, without bias. A room_id of 16 symbols holds 96 bits, a token of 24
      // holds 144.
      out.push_back(credential_alphabet[b & 0x3F]);
    }
  }
  return out;
}

Result<Invite> Invite::create(const InviteOptions& options) {
  std::uint64_t ttl = options.ttl ? options.ttl->count() : 180;
  auto now = unix_seconds_now();
  if (!now) return fail(now.error());
  Invite invite;
  if (options.room_id) {
    if (auto ok = validate_credential("room_id", *options.room_id); !ok) return fail(ok.error());
    invite.room_id = *options.room_id;
  } else {
    invite.room_id = random_credential(16);
  }
  if (options.token) {
    if (auto ok = validate_credential("token", *options.token); !ok) return fail(ok.error());
    invite.token = *options.token;
  } else {
    invite.token = random_credential(24);
  }
  if (options.relay_url) {
    auto url = normalize_relay_url(*options.relay_url);
    if (!url) return fail(url.error());
    invite.relay_url = *url;
  }
  invite.addrs = options.addrs;
  invite.host_pk = options.host_pk;
  constexpr auto max = std::numeric_limits<std::uint64_t>::max();
  // Capped, because a wrapped sum would lie in the past. With now at 1000, a ttl of 180 gives
  // 1180, and a ttl above max - 1000 gives max.
  invite.expires_at = ttl > max - *now ? max : *now + ttl;
  return invite;
}

// Validates again because the fields are public and may have changed since create. With a 16-byte
// room_id, a 24-byte token, no addresses and nothing optional, the record takes 1 + 1 + 17 + 25 +
// 8 + 1 = 53 bytes.
Result<Bytes> Invite::to_bytes() const {
  if (auto ok = validate_credential("room_id", room_id); !ok) return fail(ok.error());
  if (auto ok = validate_credential("token", token); !ok) return fail(ok.error());
  // The count is stored in one byte, so 256 addresses would be written as 0.
  if (addrs.size() > 255) return fail(TransportError::invalid_invite("too many addresses"));
  Bytes out;
  out.push_back(version);
  out.push_back(static_cast<std::uint8_t>((relay_url ? flag_relay : 0) | (host_pk ? flag_host_pk : 0)));
  write_short_text(out, room_id);
  write_short_text(out, token);
  put_be<std::uint64_t>(out, expires_at);
  out.push_back(static_cast<std::uint8_t>(addrs.size()));
  for (const auto& a : addrs) {
    if (a.size() > 255) return fail(TransportError::invalid_invite("address too long: " + a));
    write_short_text(out, a);
  }
  if (relay_url) {
    if (relay_url->size() > 65535) return fail(TransportError::invalid_invite("relay_url too long"));
    put_be<std::uint16_t>(out, static_cast<std::uint16_t>(relay_url->size()));
    out.insert(out.end(), relay_url->begin(), relay_url->end());
  }
  if (host_pk) out.insert(out.end(), host_pk->begin(), host_pk->end());
  return out;
}

Result<Invite> Invite::from_bytes(ByteView bytes) {
  if (bytes.empty()) return fail(truncated());
  if (bytes[0] != 1) return fail(TransportError::invalid_invite("unsupported invite version " + std::to_string(bytes[0])));
  Cursor in{bytes, 1};
  auto flags = in.take<std::uint8_t>();
  if (!flags) return fail(truncated());
  Invite invite;
  auto room = read_short_text(in, "room_id not utf-8");
  if (!room) return fail(room.error());
  auto token = read_short_text(in, "token not utf-8");
  if (!token) return fail(token.error());
  if (auto ok = validate_credential("room_id", *room); !ok) return fail(ok.error());
  if (auto ok = validate_credential("token", *token); !ok) return fail(ok.error());
  invite.room_id = std::move(*room);
  invite.token = std::move(*token);
  auto expires = in.take<std::uint64_t>();
  // A missing expiry leaves the count empty as well, so one test covers both reads.
  auto count = expires ? in.take<std::uint8_t>() : std::nullopt;
  if (!count) return fail(truncated());
  invite.expires_at = *expires;
  for (int i = 0; i < *count; ++i) {
    auto addr = read_short_text(in, "addr not utf-8");
    if (!addr) return fail(addr.error());
    invite.addrs.push_back(std::move(*addr));
  }
  if (*flags & flag_relay) {
    auto len = in.take<std::uint16_t>();
    auto body = len ? in.take_bytes(*len) : std::nullopt;
    if (!body) return fail(truncated());
    if (!is_utf8(*body)) return fail(TransportError::invalid_invite("relay not utf-8"));
    invite.relay_url = std::string(as_text(*body));
  }
  if (*flags & flag_host_pk) {
    auto pk = in.take_bytes(32);
    if (!pk) return fail(truncated());
    invite.host_pk.emplace();
    std::copy(pk->begin(), pk->end(), invite.host_pk->begin());
  }
  // Leftover bytes are an error, so a new field cannot simply be appended to a version 1 record:
  // this reader would refuse it.
  if (in.left() > 0)
    return fail(TransportError::invalid_invite("trailing " + std::to_string(in.left()) + " bytes in invite"));
  return invite;
}

Result<std::string> Invite::to_invite_string() const {
  auto bytes = to_bytes();
  if (!bytes) return fail(bytes.error());
  return "ts1:" + base64url_encode(*bytes);
}

Result<Invite> Invite::parse(std::string_view text) {
  std::string_view t = trim(text);
  bool prefixed = true;
  if (t.starts_with("ts1:")) t.remove_prefix(4);
  else if (t.starts_with("tessaloy:1:")) t.remove_prefix(11);
  else prefixed = false;
  // Text without a prefix is still tried as base64url. That alphabet has no slash, so a bare
  // room/token pair is caught here and gets a message that points to the right call.
  if (!prefixed && t.find('/') != std::string_view::npos && t.find(':') == std::string_view::npos)
    return fail(TransportError::invalid_invite(
        "use Invite::from_short_code for room/token short codes, or ts1: for full invites"));
  auto bytes = base64url_decode(t);
  if (!bytes) return fail(TransportError::invalid_invite("base64url decode: " + bytes.error()));
  return from_bytes(*bytes);
}

Status Invite::check_expiry() const {
  auto now = unix_seconds_now();
  if (!now) return fail(now.error());
  // expires_at is the first second at which the invite is refused: with 1180, 1179 passes and 1180
  // does not. A ttl of 0 is expired at once.
  if (*now < expires_at) return {};
  return fail(TransportError::invite_expired(expires_at));
}

Key32 derive_psk(const Invite& invite) {
  // validate_credential does not accept '|', so two different pairs of valid credentials cannot
  // run together into the same input. Expiry, addresses and relay URL have no influence on the
  // key.
  return sha256({as_bytes(psk_label), as_bytes(invite.room_id), as_bytes("|"), as_bytes(invite.token)});
}

}  // namespace tessaloy
