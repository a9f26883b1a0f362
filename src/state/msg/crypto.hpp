#pragma once
// Messages of the encryption area: the end of a group-key task.
#include <cstdint>
#include <string>
#include <variant>

#include "crypto/bytes.hpp"

namespace quorvane {

namespace msg {
//! A conversation's group key, fetched, created or taken after a lost race.
struct GroupKeyReady {
    std::string conversation_id;
    crypto::Key32 key{};
    std::uint32_t epoch = 0;
};
//! The group-key task failed, or the identity for it could not be loaded.
struct GroupKeyFailed {
    std::string error;
};
}  // namespace msg

using CryptoMsg = std::variant<msg::GroupKeyReady, msg::GroupKeyFailed>;

}  // namespace quorvane
