#pragma once
// Task requests of the settings area.
#include <string>
#include <variant>

#include "net/client/client.hpp"

namespace quorvane {

namespace job {
//! "auth:changePassword" with both passwords as typed; ends with `PasswordChanged`.
struct ChangePassword {
    client::ApiHandle client;
    std::string token;
    std::string current_password;
    std::string new_password;
};
}  // namespace job

using SettingsJob = std::variant<job::ChangePassword>;

}  // namespace quorvane
