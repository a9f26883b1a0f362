/*
 * Finds a user's id and name in a JSON value by trying key spellings in a fixed order; the id is
 * required, the name is not.
 */
#include "records/value/user_ref.hpp"

#include <initializer_list>
#include <nlohmann/json.hpp>

#include "records/value/value_readers.hpp"
#include "util/text.hpp"

namespace quorvane::api {

namespace {

const std::string* first_text(const RestValue& v, std::initializer_list<const char*> keys) {
    if (!v.is_object()) return nullptr;
    for (const char* key : keys) {
        auto it = v.find(key);
        // A key holding a number or null is passed over, and the next spelling is tried.
        if (it != v.end() && it->is_string()) return &it->get_ref<const std::string&>();
    }
    return nullptr;
}

}  // namespace

std::optional<UserRef> read_user_ref(const RestValue& value) {
    const RestValue* v = &value;
    if (value.is_object()) {
        // A "user" that is not an object, such as null, still replaces the value, so the result is
        // empty.
        if (auto it = value.find("user"); it != value.end()) v = &*it;
    }
    const auto* id = first_text(*v, {"user_id", "userId", "id"});
    if (!id) return std::nullopt;
    const auto* name = first_text(*v, {"display_name", "displayName", "username", "name"});
    return UserRef{*id, std::string(text::first_scalars(name ? *name : *id, name_limit))};
}

}  // namespace quorvane::api
