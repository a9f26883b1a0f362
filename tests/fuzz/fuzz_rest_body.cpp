// The REST body road: bytes as a reply body, read as JSON, through the REST-side readers and the
// reshapers into app-side values, and those through the record decoders. Nothing may throw or
// crash, and a body the reader refuses never reaches a reshaper. The readers that scan the text
// (the whole document, a streamed list, the member entries and their user ids, the member
// records made as the entries are read, also as they are read ahead while the body comes in, and
// with the list's last part read apart) must give what the JSON reader alone gives; the cut of
// long texts must not depend on where the body's pieces end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/admin_records.hpp"
#include "records/call_records.hpp"
#include "records/channel_records.hpp"
#include "records/conversation_records.hpp"
#include "records/friend_records.hpp"
#include "records/member_entry.hpp"
#include "records/member_entry_text.hpp"
#include "records/member_records.hpp"
#include "records/member_values.hpp"
#include "records/message_records.hpp"
#include "records/people_records.hpp"
#include "records/report_bot_records.hpp"
#include "records/request_records.hpp"
#include "records/rules/highest_position.hpp"
#include "records/rules/permissions.hpp"
#include "records/rules/sort_orders.hpp"
#include "records/server_records.hpp"
#include "records/user_records.hpp"
#include "records/value/json_readers.hpp"
#include "records/value/json_text_cut.hpp"
#include "records/value/rest_json.hpp"
#include "records/value/value_readers.hpp"
#include "records/voice_participant.hpp"

namespace {

using namespace quorvane::api;

constexpr std::string_view base = "https://api.example";

// Any REST value as an app-side one, so that the decoders also meet shapes no reshaper writes.
BackendValue as_backend(const RestValue& v) {
    switch (v.type()) {
        case RestValue::value_t::boolean: return v.get<bool>();
        case RestValue::value_t::number_integer: return v.get<std::int64_t>();
        case RestValue::value_t::number_unsigned:
        case RestValue::value_t::number_float: return v.get<double>();
        case RestValue::value_t::string: return v.get<std::string>();
        case RestValue::value_t::array: {
            BackendArray out;
            for (const auto& item : v) out.push_back(as_backend(item));
            return out;
        }
        case RestValue::value_t::object: {
            BackendObject out;
            for (const auto& [k, item] : v.items()) out.emplace(k, as_backend(item));
            return out;
        }
        default: return nullptr;
    }
}

void decode_all(const BackendValue& value) {
    (void)debug_string(value);
    const auto reply = BackendReply::ok(value);
    (void)decode_admin_stats(reply);
    (void)decode_admin_user_info(reply);
    (void)decode_server_stats(reply);
    (void)decode_server_summary(reply);
    (void)decode_report_list(reply);
    (void)decode_purge_result(reply);
    (void)decode_auth_session(reply);
    (void)decode_own_user(reply);
    (void)decode_user_profile(reply);
    (void)decode_role_chips(value);
    (void)decode_reactions(value);
    (void)decode_report(value);
    for (const auto& row : value_array_items(reply)) {
        (void)decode_admin_user(row);
        (void)decode_channel(row);
        (void)decode_category(row);
        (void)decode_role(row);
        (void)decode_conversation(row);
        (void)decode_friend(row);
        (void)decode_member(row);
        (void)decode_message(row);
        (void)decode_pinned_message(row);
        (void)decode_message_search_hit(row);
        (void)decode_friend_suggestion(row);
        (void)decode_people_search_result(row);
        (void)decode_bot(row);
        (void)decode_incoming_request(row);
        (void)decode_outgoing_request(row);
        (void)decode_server(row);
        (void)decode_user_brief(row);
    }
}

void reshape_all(const RestValue& item, std::span<const RestValue> items) {
    const BackendValue shaped[] = {
        reshape_admin_user(item),
        reshape_user_detail(base, item, 1'700'000'000'000),
        reshape_ice_candidate(item),
        BackendValue(reshape_ice_candidate_list(item)),
        reshape_channel(item, true, permission_flags_from_rest(item)),
        reshape_category(item),
        reshape_role(item),
        rest_string_items(item),
        reshape_friend(base, item),
        reshape_member(item, "owner", items, base, LastSeenMap{{"u", 1e12}}),
        reshape_voice_participant(item),
        reshape_message(base, item),
        reshape_suggestion(base, item),
        reshape_blocked(item),
        reshape_report(item),
        reshape_bot(item),
        reshape_incoming_request(base, item),
        reshape_outgoing_request(base, item),
        reshape_server(item, "me", base),
        read_rest_user(base, item, "token"),
        reshape_profile(base, item),
        reshape_overwrite(item),
    };
    BackendArray list;
    for (const auto& v : shaped) {
        decode_all(v);
        list.push_back(v);
    }
    decode_all(BackendValue(std::move(list)));
}

void read_all(const RestValue& reply) {
    const Keys keys{"id", "user.id", "items", "created_at", "name"};
    (void)json_first_string(reply, keys);
    (void)json_first_str(reply, keys);
    (void)json_first_bool(reply, keys, false);
    (void)json_first_number(reply, keys);
    (void)json_first_number_strict(reply, keys);
    (void)json_first_unix_time_ms(reply, keys);
    (void)json_first_time_ms(reply, keys);
    (void)json_path_text(reply, keys);
    (void)json_path_number(reply, keys);
    (void)json_path_bool(reply, keys);
    (void)json_first_array_clone(reply, keys);
    (void)json_favorite_flag(reply);
    (void)json_timestamp_ms(reply);
    (void)newest_key_package(reply);
    (void)compute_server_permissions(reply, "me");
    (void)rest_file_url(base, reply, {"avatar_url"}, {"avatar_storage_key"});
    // The first items only: reshaping each against all of them would make long lists quadratic.
    const auto all = rest_list_items(reply);
    const auto items = all.first(std::min<std::size_t>(all.size(), 64));
    (void)highest_position(items);
    (void)next_position(items);
    (void)find_default_role(items);
    for (std::size_t i = 0; i + 1 < items.size() && i < 8; ++i) (void)rest_position_before(items[i], items[i + 1]);
    reshape_all(reply, items);
    for (const auto& item : items) reshape_all(item, items);
}

//! The document as the JSON reader alone builds it, with the nesting limit the client keeps;
//! nothing where either refuses it.
std::optional<RestValue> read_alone(std::string_view body) {
    bool too_deep = false;
    const RestValue::parser_callback_t deep = [&](int depth, RestValue::parse_event_t event, RestValue&) {
        const bool opens = event == RestValue::parse_event_t::object_start || event == RestValue::parse_event_t::array_start;
        if (opens && static_cast<std::size_t>(depth) >= max_json_depth) too_deep = true;
        return true;
    };
    RestValue value = RestValue::parse(body, deep, false);
    if (value.is_discarded() || too_deep) return std::nullopt;
    return value;
}

//! What the scanning readers must agree with: the list under "members" (or the document when it
//! is an array) and the document with that list left empty.
void check_scanned(std::string_view body, const std::expected<RestValue, std::string>& reply) {
    const auto alone = read_alone(body);
    if (alone.has_value() != reply.has_value()) std::abort();
    if (!alone) return;
    if (*alone != *reply) std::abort();
    RestValue rest = *alone;
    RestValue* list = rest.is_array() ? &rest : nullptr;
    if (rest.is_object())
        if (auto at = rest.find("members"); at != rest.end() && at->is_array()) list = &*at;
    std::vector<RestValue> items;
    if (list) {
        items.assign(list->begin(), list->end());
        *list = RestValue::array();
    }
    std::vector<RestValue> streamed;
    std::vector<std::string> texts;
    const StreamedList by_value{.key = "members", .item = [&](RestValue&& item) { streamed.push_back(std::move(item)); },
                                .start = [&] { streamed.clear(); }};
    const StreamedList by_text{.key = "members", .item_text = [&](std::string_view item) { texts.emplace_back(item); },
                               .start = [&] { texts.clear(); }};
    const auto streamed_rest = parse_rest_json(body, by_value);
    const auto text_rest = parse_rest_json(body, by_text);
    if (!streamed_rest || *streamed_rest != rest || streamed != items) std::abort();
    if (!text_rest || *text_rest != rest || texts.size() != items.size()) std::abort();
    // Each item's text reads as its value; the member readers of the text read as those of the value.
    std::vector<MemberEntry> entries;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (RestValue::parse(texts[i]) != items[i]) std::abort();
        if (member_user_id_text(texts[i]) != member_user_id(items[i])) std::abort();
        const auto entry = read_member_entry_text(texts[i]);
        if (entry.has_value() != items[i].is_object()) std::abort();
        if (entry) {
            if (*entry != read_member_entry(items[i])) std::abort();
            entries.push_back(*entry);
        }
    }
    const auto members = read_server_members(body);
    if (!members || members->entries != entries) std::abort();
    // The records made as the entries are read are those made of the entries.
    const LastSeenMap seen{{"u", 1e12}};
    const auto records = read_member_records(body, base, seen);
    if (!records || *records != member_records(members->entries, members->owner_id, members->roles, base, seen))
        std::abort();
}

//! The cut of long texts, which every reply's body goes through as it comes in, keeps the same
//! text however the body's pieces fall, and cuts nothing of a body shorter than its limit but an
//! escape the body ends in the middle of (held until it is whole, at most five bytes).
void check_cut(std::string_view body) {
    for (const std::size_t limit : {std::size_t{4}, std::size_t{13}, reply_string_limit}) {
        JsonTextCut whole_cut(limit), piece_cut(limit);
        std::string whole, pieces;
        whole_cut.feed(body, whole);
        for (std::size_t at = 0, step = 1; at < body.size(); at += step, step = step % 11 + 1)
            piece_cut.feed(body.substr(at, step), pieces);
        if (whole != pieces) std::abort();
        if (limit == reply_string_limit && body.size() < limit &&
            (!body.starts_with(whole) || body.size() - whole.size() > 5))
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)reply_error_text(body);
    check_cut(body);
    auto reply = parse_rest_json(body);
    check_scanned(body, reply);
    // The streamed member list fails exactly where the whole document does.
    auto members = read_server_members(body);
    if (members.has_value() != reply.has_value()) std::abort();
    const auto records = read_member_records(body, base, {});
    if (records.has_value() != reply.has_value() || (!records && records.error() != reply.error())) std::abort();
    if (members) (void)member_records(std::move(members->entries), members->owner_id, members->roles, "https://x", {});
    if (read_suggestions(body, "https://x").has_value() != reply.has_value()) std::abort();
    if (!reply) {
        if (!reply.error().starts_with("bad json: ") || members.error() != reply.error()) std::abort();
        return 0;
    }
    read_all(*reply);
    decode_all(as_backend(*reply));
    return 0;
}
