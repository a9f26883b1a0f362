#pragma once
// The modules `profile` (the own profile, people search, the profile card of any user) and
// `groupKeys` (the sealed copies of group conversations' keys).
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "net/dispatch/frame.hpp"

namespace quorvane::dispatch_profile {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
//! Every function of the modules `profile` and `groupKeys`, in one table.
std::span<const dispatch::Row> rows();

//! The profile card of the user named by `userId` (`profile:getProfile`).
runtime::Task<client::Outcome> build_profile(client::ApiHandle client, api::BackendObject args);

//! Another user's presence on the card from the status text and the last-seen time.
std::string card_presence(std::string_view status, std::int64_t last_seen_at, std::int64_t now_ms);

// Handlers of the groupKeys functions (dispatch_profile_group_keys.cpp).
runtime::Task<client::Outcome> my_package(dispatch::Call& call);
runtime::Task<client::Outcome> publish_packages(dispatch::Call& call);
runtime::Task<client::Outcome> share_with_members(dispatch::Call& call);
runtime::Task<client::Outcome> list_member_public_keys(dispatch::Call& call);
// Handler of profile:getProfile (dispatch_profile_compose.cpp).
runtime::Task<client::Outcome> get_profile(dispatch::Call& call);

using GroupKey = std::array<std::uint8_t, 32>;
//! After a lost bootstrap race: the key opened from the own package, or the failure text.
std::expected<GroupKey, std::string> unseal_after_race_result(std::optional<GroupKey> opened);

}  // namespace quorvane::dispatch_profile
