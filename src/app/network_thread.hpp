#pragma once
// The network thread: builds the asynchronous runtime and runs the network loop on it until
// it is stopped. A failure writes its fatal line, asks the UI to quit and marks the thread
// failed, so the process can end with a non-zero status.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/loop_observer.hpp"
#include "state/app_state.hpp"
#include "runtime/channel.hpp"

namespace quorvane::app {

class NetworkThread {
public:
    //! Starts the thread for the client whose start files were read (`read_start_files`). `workers`
    //! runtime threads (0: one per core) run tasks and subscriptions; the loop itself runs on this
    //! thread.
    NetworkThread(std::string api_url, StartFiles files, runtime::Receiver<StateMsg> rx, AppSender tx,
                  LoopObserver& observer, unsigned workers = 0);
    //! Stops and joins.
    ~NetworkThread();
    NetworkThread(const NetworkThread&) = delete;
    NetworkThread& operator=(const NetworkThread&) = delete;

    //! Ends the loop at its current wait, shuts the runtime down and joins the thread.
    void stop();
    bool failed() const { return failed_.load(); }
    //! Runs `f` on the network thread between two steps of the loop.
    void post(std::function<void()> f);

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    std::atomic<bool> failed_{false};
    std::thread thread_;
};

}  // namespace quorvane::app
