#pragma once
// The volumes the user set for others in calls, as the window's rows read them.
#include <string>
#include <unordered_map>

#include "ui/bridge/snapshot.hpp"

namespace quorvane::ui {

inline std::unordered_map<std::string, float> gains_of(const HomeSnapshot& h) {
    return h.user_volumes ? h.user_volumes->copy() : std::unordered_map<std::string, float>{};
}

}  // namespace quorvane::ui
