#include "rt/subscriptions/call_state.hpp"

#include <boost/asio/experimental/awaitable_operators.hpp>

#include "net/dispatch/router.hpp"
#include "util/log.hpp"

namespace quorvane::subscriptions {

namespace {

using namespace runtime::asio::experimental::awaitable_operators;
using Changed = std::optional<std::optional<api::MyCall>>;

std::string text_of(const api::BackendObject& o, const char* key) {
    auto it = o.find(key);
    const auto* s = it == o.end() ? nullptr : it->second.as_string();
    return s ? *s : std::string();
}

// A frame that names no call is taken to be about the current one.
bool names_other_call(const api::MyCall& current, const std::string& frame_call_id) {
    return !frame_call_id.empty() && frame_call_id != current.call_id;
}

}  // namespace

Changed apply_call_frame(const std::optional<api::MyCall>& current, const api::CallSignal& s) {
    if (s.kind == api::CallSignalKind::Incoming) {
        if (current && current->status == "active" && names_other_call(*current, s.call_id)) return std::nullopt;
        return Changed(api::MyCall{s.call_id, false, "ringing", s.peer_display_name, s.offer_sdp});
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
    runtime::Interval interval(ex, timing.period);
    std::optional<api::MyCall> current;
    auto post = [&] { return tx.send(StateMsg(ResultMsg(msg::MyCallLoaded{current}))); };

    for (;;) {
        // The tick is the only branch that may be cancelled mid-way: it consumes nothing.
        auto ready = co_await (inbox.wait_ready() || interval.tick());
        if (ready.index() == 1) {
            client::BackendCall call{"calls:myCall", {}, client};
            client::Outcome outcome = co_await client::call_backend(std::move(call));
            if (!outcome) {
                log::line("[net] calls:myCall fetch failed (state kept): " + outcome.error().text);
                continue;
            }
            const auto* o = outcome->kind == api::BackendReply::Kind::Value ? outcome->value.as_object() : nullptr;
            if (!o) continue;
            const auto* caller = o->contains("isCaller") ? o->at("isCaller").as_bool() : nullptr;
            current = api::MyCall{text_of(*o, "callId"), caller && *caller, text_of(*o, "status"),
                                  text_of(*o, "peerDisplayName"), text_of(*o, "offerSdp")};
            if (!post()) co_return;
            continue;
        }
        while (auto event = inbox.try_recv()) {
            if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
                const auto* signal = std::get_if<api::CallSignal>(frame);
                if (auto next = signal ? apply_call_frame(current, *signal) : std::nullopt) {
                    current = std::move(*next);
                    if (!post()) co_return;
                }
            } else if (const auto* lagged = std::get_if<runtime::Lagged>(&*event)) {
                log::line("[net] calls:myCall dropped " + std::to_string(lagged->missed) + " WS events");
            } else {
                inbox = co_await resubscribe_frames(client, ex, timing.reconnect_delay);
                break;
            }
        }
    }
}

}  // namespace quorvane::subscriptions
