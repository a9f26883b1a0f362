#include "tasks/session_store.hpp"

#include "net/client/client.hpp"
#include "util/log.hpp"

namespace quorvane::session_store {

namespace {
// Tasks run on a strand each; the client's own long-running work belongs on the runtime
// itself, not on the strand of the task that happened to make it.
runtime::Executor runtime_executor(const runtime::Executor& ex) {
    if (const auto* strand = ex.target<runtime::asio::strand<runtime::Executor>>()) {
        return strand->get_inner_executor();
    }
    return ex;
}
}  // namespace

runtime::Task<StateMsg> connect(std::string api_url) {
    const runtime::Executor ex = co_await runtime::asio::this_coro::executor;
    auto handle = std::make_shared<client::ApiClient>(runtime_executor(ex), api_url);
    co_return ConnectionMsg{msg::ServerConnected{std::move(handle)}};
}

runtime::Task<StateMsg> ask_server(client::ApiHandle client) {
    const std::string url = client::base_url_of(*client);
    auto reply = co_await client::detail::send_raw(client, boost::beast::http::verb::get, url + "/", {}, {},
                                                   client::Sign::Anonymous);
    if (reply) co_return ConnectionMsg{msg::ServerAnswered{}};
    log::line("Quorvane: cannot reach the server at " + url + ": " + reply.error().text);
    co_return ConnectionMsg{msg::ServerAnswered{std::move(reply.error())}};
}

}  // namespace quorvane::session_store
