#pragma once
// The profile card.
#include <optional>
#include <string>

#include "records/user_records.hpp"

namespace quorvane {

//! The profile card: the profile shown, or the error of its load.
struct ProfileState {
    std::optional<api::UserProfile> profile_card;
    std::optional<std::string> profile_error;
};

}  // namespace quorvane
