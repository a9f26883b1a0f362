#pragma once
// Reply values written as JSON text, the addresses file keys resolve against, and an object's
// member by key: what the record tests build their cases from.
#include "records/value/backend_value.hpp"

#include <nlohmann/json.hpp>

#include <string_view>
#include <vector>

namespace quorvane::testing {

inline constexpr std::string_view api_base = "https://api.test";
inline constexpr std::string_view files_base = "https://b.test";

inline api::RestValue rest_json(const char* text) { return api::RestValue::parse(text); }

inline std::vector<api::RestValue> rest_items(const char* text) {
    return rest_json(text).get<std::vector<api::RestValue>>();
}

//! The member `key` of an object value; "<missing>" when there is none.
inline const api::BackendValue& member_at(const api::BackendValue& object, std::string_view key) {
    static const api::BackendValue missing{"<missing>"};
    const auto* v = object.find(key);
    return v ? *v : missing;
}

}  // namespace quorvane::testing
