#include "state/rules/search_predicates.hpp"

#include <initializer_list>

#include "util/text.hpp"

namespace quorvane::api {

namespace {

// The first field whose lower-cased form holds the query decides; later ones are not folded.
bool any_field_contains(std::string_view query, std::initializer_list<std::string_view> fields) {
    if (query.empty()) return true;
    for (auto field : fields)
        if (text::to_lower(field).find(query) != std::string::npos) return true;
    return false;
}

}  // namespace

bool friend_matches_search(std::string_view query, const Friend& f) {
    const std::string_view shown = f.nickname.empty() ? f.display_name : f.nickname;
    return any_field_contains(query, {shown, f.username, f.display_name});
}

bool admin_user_matches_search(std::string_view query, const AdminUser& user) {
    return any_field_contains(query, {user.username, user.display_name});
}

}  // namespace quorvane::api
