#pragma once
// The profile card.
#include <optional>
#include <string>

#include "net/client/failure.hpp"
#include "records/user_records.hpp"

namespace quorvane {

//! The profile card: the profile shown, or the error of its load.
struct ProfileState {
    std::optional<api::UserProfile> profile_card;
    std::optional<client::Failure> profile_error;
    //! Whose profile was asked for: the card loads while it is set, and only its answer shows.
    std::optional<std::string> profile_requested;
};

}  // namespace quorvane
