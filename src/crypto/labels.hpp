#pragma once
// The fixed derivation and associated-data labels of this client. Every client that is to read
// another's messages uses exactly these bytes: changing one makes all stored history unreadable.
// A stored test vector pins each of them.
#include <string_view>

namespace quorvane::crypto::labels {

// Direct-message ratchet.
inline constexpr std::string_view ratchet_root = "quorvane-root-3";
inline constexpr std::string_view ratchet_chain0 = "quorvane-chain0-3";
inline constexpr std::string_view ratchet_chain1 = "quorvane-chain1-3";
inline constexpr std::string_view ratchet_step = "quorvane-step";
inline constexpr std::string_view direct_associated_data = "quorvane-dm-3";

// Group keys.
inline constexpr std::string_view group_wrap = "quorvane-group-wrap-1";
inline constexpr std::string_view group_message = "quorvane-group-msg-1";
inline constexpr std::string_view group_associated_data = "quorvane-group-1";

static_assert(ratchet_root.size() == 15);
static_assert(ratchet_chain0.size() == 17 && ratchet_chain1.size() == 17);
static_assert(ratchet_step.size() == 13);
static_assert(direct_associated_data.size() == 13);
static_assert(group_wrap.size() == 21);
static_assert(group_message.size() == 20);
static_assert(group_associated_data.size() == 16);

}  // namespace quorvane::crypto::labels
