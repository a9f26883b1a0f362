#include "tessaloy/transport/relay_address.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

#include "tessaloy/bytes.hpp"

namespace tessaloy {

namespace {

// The UTF-8 forms of the Unicode White_Space characters.
constexpr std::array<std::string_view, 25> spaces = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
    "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

std::size_t space_at_start(std::string_view t) {
  for (auto s : spaces)
    if (t.starts_with(s)) return s.size();
  return 0;
}
std::size_t space_at_end(std::string_view t) {
  for (auto s : spaces)
    if (t.ends_with(s)) return s.size();
  return 0;
}

std::string_view trim_end(std::string_view t) {
  while (std::size_t n = space_at_end(t)) t.remove_suffix(n);
  return t;
}

std::string_view drop_trailing_slashes(std::string_view t) {
  while (t.ends_with('/')) t.remove_suffix(1);
  return t;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 4> schemes = {{
    {"wss://", "wss://"}, {"ws://", "ws://"}, {"https://", "wss://"}, {"http://", "ws://"},
}};

bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
           return low(x) == low(y);
         });
}

std::string ascii_lower(std::string_view t) {
  std::string out(t);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

constexpr std::string_view hourglass = "\xE2\x8F\xB3";  // U+23F3
constexpr std::string_view check = "\xE2\x9C\x85";      // U+2705
constexpr std::string_view cross = "\xE2\x9D\x8C";      // U+274C

}  // namespace

std::string_view trim_start(std::string_view t) {
  while (std::size_t n = space_at_start(t)) t.remove_prefix(n);
  return t;
}

std::string_view trim(std::string_view t) { return trim_end(trim_start(t)); }

Result<std::string> normalize_relay_url(std::string_view text) {
  std::string_view t = trim(text);
  std::string_view s = drop_trailing_slashes(t);
  if (s.empty()) return fail(TransportError::invalid_invite("relay URL is empty"));
  for (auto [prefix, mapped] : schemes) {
    if (!t.starts_with(prefix)) continue;
    std::string_view host = drop_trailing_slashes(t.substr(prefix.size()));
    if (host.empty()) return fail(TransportError::invalid_invite("relay URL missing host"));
    return std::string(mapped) + std::string(host);
  }
  if (s.find("://") != std::string_view::npos)
    return fail(TransportError::invalid_invite("unsupported relay URL scheme in `" + std::string(s) +
                                               "` (use ws/wss/http/https or bare host)"));
  return "wss://" + std::string(s);
}

std::optional<std::string> relay_url_from_env() {
  const char* value = std::getenv("TESSALOY_RELAY");
  if (!value || !is_utf8(as_bytes(value))) return std::nullopt;
  std::string_view t = trim(value);
  if (t.empty()) return std::nullopt;
  auto url = normalize_relay_url(t);
  if (!url) return std::nullopt;
  return *url;
}

Result<std::string> relay_room_url(std::string_view base, std::string_view room_id, std::string_view token) {
  auto b = normalize_relay_url(base);
  if (!b) return fail(b.error());
  return *b + "/v1/room/" + std::string(room_id) + "?token=" + std::string(token);
}

bool is_relay_status_text(std::string_view text) {
  std::string_view t = trim_start(text);
  for (auto start : {hourglass, check, cross, std::string_view("waiting"), std::string_view("peer joined"),
                     std::string_view("connected")})
    if (t.starts_with(start)) return true;
  return false;
}

bool is_relay_error_text(std::string_view text) {
  std::string_view t = trim(text);
  return t.starts_with(cross) || (t.size() >= 5 && ascii_iequal(t.substr(0, 5), "error"));
}

bool is_peer_joined_text(std::string_view text) {
  std::string_view t = trim(text);
  if (t.starts_with(check)) return true;
  std::string low = ascii_lower(t);
  return low.find("peer joined") != std::string::npos || low.find("connected to peer") != std::string::npos;
}

}  // namespace tessaloy
