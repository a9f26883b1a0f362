#pragma once
// A call's outcome read as its failure: the one reading of an error reply as the refusal it
// stands for, shared by the tasks and the key exchange.
#include <optional>

#include "net/client/client.hpp"

namespace quorvane::client {

//! None for a Value; the call's failure; an error reply as the refusal it stands for (its status
//! and the backend's words), or, when the client made it without a reply (a missing argument),
//! as a Local failure with those words.
std::optional<Failure> outcome_failure(const Outcome& outcome);

}  // namespace quorvane::client
