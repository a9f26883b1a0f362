#include "rt/subscriptions/call_state.hpp"

#include <algorithm>
#include <string_view>

#include "net/dispatch/router.hpp"
#include "runtime/select.hpp"
#include "util/log.hpp"

namespace quorvane::subscriptions {

using namespace runtime::awaitable_operators;

namespace {

using Changed = std::optional<std::optional<api::MyCall>>;

// The backend's answer to a look-up of a call it keeps no record of (calls:getCall). A word
// of its protocol rather than a text for the user, and the only sign that tells a call gone from
// a look-up refused for another reason, so it is compared exactly as the backend sends it.
constexpr std::string_view call_not_found = "Call not found";

std::string text_of(const api::BackendObject& o, const char* key) {
    auto it = o.find(key);
    const auto* s = it == o.end() ? nullptr : it->second.as_string();
    return s ? *s : std::string();
}

// A frame that names no call is taken to be about the current one.
bool names_other_call(const api::MyCall& current, const std::string& frame_call_id) {
    return !frame_call_id.empty() && frame_call_id != current.call_id;
}

// Only a call that rings or runs is one to show.
bool shown_status(const std::string& status) { return status == "ringing" || status == "active"; }

runtime::Task<CallRecordCheck> look_up_call(client::ApiHandle client, std::string call_id) {
    CallRecordCheck check;
    if (call_id.empty()) co_return check;
    api::BackendObject args;
    args["callId"] = std::move(call_id);
    client::BackendCall call{"calls:getCall", std::move(args), std::move(client)};
    auto pending = client::call_backend(std::move(call));
    client::Outcome outcome = co_await std::move(pending);
    if (!outcome) co_return check;
    // Only the backend's own words say the call is gone: a backend that keeps no call records
    // refuses the look-up otherwise, and its calls must still ring.
    if (outcome->kind == api::BackendReply::Kind::ErrorMessage) {
        if (outcome->message == call_not_found) check.kind = CallRecordCheck::Kind::Gone;
        co_return check;
    }
    if (outcome->kind != api::BackendReply::Kind::Value) co_return check;
    const auto* o = outcome->value.as_object();
    check.kind = CallRecordCheck::Kind::Gone;
    if (!o) co_return check;
    std::string status = text_of(*o, "status");
    if (!shown_status(status)) co_return check;
    check.kind = CallRecordCheck::Kind::Found;
    check.caller_id = text_of(*o, "callerId");
    check.status = std::move(status);
    co_return check;
}

// The current call as the backend's record has it now: a check that could not be made keeps it.
Changed checked_again(const std::optional<api::MyCall>& current, const CallRecordCheck& check) {
    if (!current || check.kind == CallRecordCheck::Kind::Unknown) return std::nullopt;
    if (check.kind == CallRecordCheck::Kind::Gone) return Changed(std::optional<api::MyCall>());
    if (check.status == current->status) return std::nullopt;
    auto call = *current;
    call.status = check.status;
    return Changed(std::move(call));
}

// Frames may have been lost (a reconnect, a lag): the backend says whether the current call
// still stands. False once the app channel is closed.
runtime::Task<bool> check_again(const client::ApiHandle& client, std::optional<api::MyCall>& current,
                                const AppSender& tx) {
    if (!current) co_return true;
    auto looking = look_up_call(client, current->call_id);
    const CallRecordCheck check = co_await std::move(looking);
    auto next = checked_again(current, check);
    if (!next) co_return true;
    current = std::move(*next);
    co_return tx.send(StateMsg(ResultMsg(msg::MyCallLoaded{current})));
}

}  // namespace

Changed apply_call_frame(const std::optional<api::MyCall>& current, const api::CallSignal& s,
                         const CallRecordCheck& record) {
    if (s.kind == api::CallSignalKind::Incoming) {
        if (record.kind == CallRecordCheck::Kind::Gone) return std::nullopt;
        // The peer of a call still counted as running rings again: that call is over on their side.
        const bool same_peer = current && !record.caller_id.empty() && record.caller_id == current->peer_user_id;
        if (current && current->status == "active" && names_other_call(*current, s.call_id) && !same_peer)
            return std::nullopt;
        const std::string status = record.kind == CallRecordCheck::Kind::Found ? record.status : "ringing";
        return Changed(api::MyCall{s.call_id, false, status, s.peer_display_name, s.offer_sdp, record.caller_id});
    }
    // Candidates belong to the call session; they change nothing the record shows.
    if (s.kind == api::CallSignalKind::Ice) return std::nullopt;
    if (!current || names_other_call(*current, s.call_id)) return std::nullopt;
    if (s.kind != api::CallSignalKind::Answered) return Changed(std::optional<api::MyCall>());
    auto call = *current;
    call.status = "active";
    return Changed(std::move(call));
}

runtime::Task<void> watch_my_call(client::ApiHandle client, AppSender tx, LiveTiming timing) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    client::start_connection_once(client);
    auto inbox = subscribe_frames(client, ex);
    // A socket that opens again has lost whatever frames came meanwhile.
    auto openings = client->socket_openings.subscribe();
    std::uint64_t opened = openings.get_and_mark_seen();
    runtime::Interval interval(ex, timing.period);
    std::optional<api::MyCall> current;
    auto post = [&] { return tx.send(StateMsg(ResultMsg(msg::MyCallLoaded{current}))); };

    for (;;) {
        // The tick and the openings are the branches that may be cancelled mid-way: they consume nothing.
        std::size_t woke = 0;
        if (openings.is_closed()) {
            auto waiting = runtime::on_strand(inbox.wait_ready() || interval.tick());
            auto ready = co_await std::move(waiting);
            woke = ready.index();
        } else {
            auto waiting = runtime::on_strand(inbox.wait_ready() || interval.tick() || openings.wait_changed());
            auto ready = co_await std::move(waiting);
            woke = ready.index();
        }
        if (openings.has_changed()) {
            const std::uint64_t now_opened = openings.get_and_mark_seen();
            const bool reopened = now_opened > std::max<std::uint64_t>(opened, 1);  // the first opening is no reconnect
            opened = now_opened;
            if (reopened) {
                auto checking = check_again(client, current, tx);
                const bool open = co_await std::move(checking);
                if (!open) co_return;
            }
        }
        if (woke == 2) continue;
        if (woke == 1) {
            client::BackendCall call{"calls:myCall", {}, client};
            client::Outcome outcome = co_await client::call_backend(std::move(call));
            if (!outcome) {
                log::line("[net] calls:myCall fetch failed (state kept): " + outcome.error().text);
                continue;
            }
            const auto* o = outcome->kind == api::BackendReply::Kind::Value ? outcome->value.as_object() : nullptr;
            if (!o) continue;
            const auto* caller = o->contains("isCaller") ? o->at("isCaller").as_bool() : nullptr;
            current = api::MyCall{text_of(*o, "callId"),      caller && *caller,           text_of(*o, "status"),
                                  text_of(*o, "peerDisplayName"), text_of(*o, "offerSdp"), text_of(*o, "peerUserId")};
            if (!post()) co_return;
            continue;
        }
        while (auto event = inbox.try_recv()) {
            if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
                const auto* signal = std::get_if<api::CallSignal>(frame);
                if (!signal) continue;
                // Who calls, and whether the backend holds the call at all, before anything rings.
                CallRecordCheck record;
                if (signal->kind == api::CallSignalKind::Incoming) {
                    auto looking = look_up_call(client, signal->call_id);
                    record = co_await std::move(looking);
                }
                if (auto next = apply_call_frame(current, *signal, record)) {
                    current = std::move(*next);
                    if (!post()) co_return;
                }
            } else if (const auto* lagged = std::get_if<runtime::Lagged>(&*event)) {
                log::line("[net] calls:myCall dropped " + std::to_string(lagged->missed) + " WS events");
                auto checking = check_again(client, current, tx);
                const bool open = co_await std::move(checking);
                if (!open) co_return;
            } else {
                inbox = co_await resubscribe_frames(client, ex, timing.reconnect_delay);
                auto checking = check_again(client, current, tx);
                const bool open = co_await std::move(checking);
                if (!open) co_return;
                break;
            }
        }
    }
}

}  // namespace quorvane::subscriptions
