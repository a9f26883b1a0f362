#include "rt/subscriptions/member_presence.hpp"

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
    const auto noticed = [&](std::string user_id) {
        return tx.send(StateMsg(ResultMsg(msg::MemberPresenceNoticed{server_id, std::move(user_id)})));
    };
    // A picture's key names a file of this backend, as a member record's does.
    const auto told = [&](const api::ChangeNotice& notice) {
        msg::MemberPresenceNoticed m{server_id, notice.user_id, notice.display_name, std::nullopt};
        if (notice.avatar_key) m.avatar_key = notice.avatar_key->empty() ? std::string() : api::file_url(client->base_url, *notice.avatar_key);
        return tx.send(StateMsg(ResultMsg(std::move(m))));
    };
    for (;;) {
        auto waiting = runtime::on_strand(inbox.wait_ready() || interval.tick());
        auto ready = co_await std::move(waiting);
        if (ready.index() == 1) {
            if (!noticed({})) co_return;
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
            } else if (!noticed({})) {  // frames were lost: whatever they told, the rows in view ask again
                co_return;
            }
        }
    }
}

}  // namespace quorvane::subscriptions
