#include "app/network_thread.hpp"

#include <exception>
#include <mutex>
#include <optional>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/system/system_error.hpp>

#include "app/app_loop.hpp"
#include "runtime/runtime.hpp"
#include "util/log.hpp"

namespace quorvane::app {

namespace asio = runtime::asio;

//! What stop() reaches from the outside: the loop's own context and its abort signal.
struct NetworkThread::Shared {
    asio::io_context loop_io;
    asio::cancellation_signal stop_signal;
    // A stop may come before the loop has started; it must not be lost then.
    std::mutex mutex;
    bool started = false;
    bool stop_requested = false;
};

namespace {

void fatal(const char* what, const std::string& detail, LoopObserver& observer) {
    log::line(std::string("fatal: ") + what + detail);
    observer.window_command(WindowQuit);
}

// None when the loop ended because it was stopped.
std::optional<std::string> failure(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const boost::system::system_error& err) {
        if (err.code() == asio::error::operation_aborted) return std::nullopt;
        return err.what();
    } catch (const std::exception& err) {
        return err.what();
    } catch (...) {
        return "<non-standard exception>";
    }
}

}  // namespace

NetworkThread::NetworkThread(std::string api_url, StartFiles files, runtime::Receiver<StateMsg> rx,
                             AppSender tx, LoopObserver& observer, unsigned workers)
    : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([this, shared = shared_, url = std::move(api_url), files = std::move(files),
                           rx = std::move(rx), tx = std::move(tx), &observer, workers]() mutable {
        std::unique_ptr<runtime::Runtime> rt;
        try {
            rt = std::make_unique<runtime::Runtime>(workers);
        } catch (const std::exception& e) {
            failed_ = true;
            fatal("failed to start the asynchronous runtime: ", e.what(), observer);
            return;
        }
        std::unique_lock lock(shared->mutex);
        if (shared->stop_requested) return;
        asio::co_spawn(shared->loop_io,
                       app_loop(std::move(url), std::move(files), std::move(rx), std::move(tx), rt->executor(), observer),
                       asio::bind_cancellation_slot(shared->stop_signal.slot(), [&](std::exception_ptr e) {
                           const auto what = e ? failure(e) : std::nullopt;
                           if (!what) return;
                           failed_ = true;
                           fatal("update loop panicked: ", *what, observer);
                       }));
        shared->started = true;
        lock.unlock();
        shared->loop_io.run();
        rt->shutdown();
    });
}

NetworkThread::~NetworkThread() { stop(); }

void NetworkThread::post(std::function<void()> f) { asio::post(shared_->loop_io, std::move(f)); }

void NetworkThread::stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stop_requested = true;
        if (shared_->started) {
            // A plain pointer: when the loop has already ended (it failed), this handler stays
            // queued in the context that Shared owns, and an owning pointer there would keep
            // Shared alive for ever. The join below comes before shared_ can go.
            asio::post(shared_->loop_io,
                       [s = shared_.get()] { s->stop_signal.emit(asio::cancellation_type::terminal); });
        }
    }
    thread_.join();
}

}  // namespace quorvane::app
