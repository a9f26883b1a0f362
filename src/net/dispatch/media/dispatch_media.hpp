#pragma once
// The peer, calls and voice dispatcher.
#include <span>
#include <string>

#include "net/dispatch/frame.hpp"

namespace quorvane::dispatch_media {

runtime::Task<client::Outcome> dispatch(client::ApiHandle client, std::string module, std::string function,
                                        api::BackendObject args);
std::span<const dispatch::Row> rows();

}  // namespace quorvane::dispatch_media
