#pragma once
// The member column's order.
#include <vector>

#include "records/member.hpp"

namespace quorvane::api {

//! Owners first, bots last, then display names in byte order.
bool member_before(const Member& a, const Member& b);
//! Puts `members` in `member_before`'s order, equal ones kept as they stand.
void put_in_member_order(std::vector<Member>& members);

}  // namespace quorvane::api
