#pragma once
// What a user reads of a failed backend call, made from the failure's kind and never from its
// text: the areas' lines frame these words with what was asked ("Could not …: {detail}").
#include <span>
#include <string>
#include <string_view>

#include "net/client/failure.hpp"

namespace quorvane::status {

//! The failure's own words: the network line for a request that did not reach the backend or
//! whose answer was lost, the certificate line for a refused certificate, the backend's message
//! for a refusal, the client's words for a request that never went out.
std::string failure_detail(const client::Failure& failure);

//! `pattern` with its "{detail}" replaced by the failure's words.
std::string framed(std::string_view pattern, const client::Failure& failure);

//! The fixed texts failure_detail can say; the rest is the backend's or the client's own words.
std::span<const std::string_view> failure_catalogue();

}  // namespace quorvane::status
