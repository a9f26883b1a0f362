#include "rt/subscriptions/member_presence.hpp"

#include <optional>
#include <set>
#include <utility>

#include "records/value/file_url.hpp"
#include "runtime/select.hpp"

namespace quorvane::subscriptions {

using namespace runtime::awaitable_operators;

runtime::Task<void> watch_member_presence(client::ApiHandle client, AppSender tx, std::string server_id,
                                          runtime::Clock::duration period, runtime::Clock::duration reconnect_delay) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    client::start_connection_once(client);
    auto inbox = subscribe_frames(client, ex);
    runtime::Interval interval(ex, period);
    // The users notices named since the last tick, each looked up for it, and the socket's opening
    // at that tick (none when it was away): while that opening lasts, their look-ups are as fresh
    // as the period's would be.
    std::set<std::string, std::less<>> looked_up;
    const auto link_now = [&client]() -> std::optional<std::uint64_t> {
        if (!client->socket_open.get()) return std::nullopt;
        return client->socket_openings.get();
    };
    std::optional<std::uint64_t> linked_from = link_now();
    const auto rows_in_view = [&](std::set<std::string, std::less<>> fresh) {
        msg::MemberPresenceNoticed m{server_id, {}};
        m.looked_up = std::move(fresh);
        return tx.send(StateMsg(ResultMsg(std::move(m))));
    };
    // A picture's key names a file of this backend, as a member record's does.
    const auto told = [&](const api::ChangeNotice& notice) {
        msg::MemberPresenceNoticed m{server_id, notice.user_id, notice.display_name, std::nullopt};
        if (notice.avatar_key) m.avatar_key = notice.avatar_key->empty() ? std::string() : api::file_url(client->base_url, *notice.avatar_key);
        if (!notice.user_id.empty()) looked_up.insert(notice.user_id);
        return tx.send(StateMsg(ResultMsg(std::move(m))));
    };
    for (;;) {
        auto waiting = runtime::on_strand(inbox.wait_ready() || interval.tick());
        auto ready = co_await std::move(waiting);
        if (ready.index() == 1) {
            const auto now = link_now();
            auto fresh = std::exchange(looked_up, {});
            if (!linked_from || now != linked_from) fresh.clear();
            linked_from = now;
            if (!rows_in_view(std::move(fresh))) co_return;
            continue;
        }
        while (auto event = inbox.try_recv()) {
            if (const auto* frame = std::get_if<api::RealtimeFrame>(&*event)) {
                const auto* notice = std::get_if<api::ChangeNotice>(frame);
                if (!notice || (notice->wakes & api::Wakes::MemberPresence) == api::Wakes::None) continue;
                if (!told(*notice)) co_return;
            } else if (std::holds_alternative<runtime::Closed>(*event)) {
                inbox = co_await resubscribe_frames(client, ex, reconnect_delay);
                break;
            } else {  // frames were lost: whatever they told, the rows in view ask again
                looked_up.clear();
                if (!rows_in_view({})) co_return;
            }
        }
    }
}

}  // namespace quorvane::subscriptions
