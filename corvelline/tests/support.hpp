#pragma once
// Helpers of the transport's asynchronous tests: run a coroutine to its end on a fresh loop, and
// run a helper process of our own whose output lines the test reads.
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tessaloy/error.hpp"
#include "tessaloy/stream.hpp"

extern char** environ;

namespace tessaloy::test {

// Runs `make()`'s coroutine on its own io_context until it ends (or the limit passes, which
// fails the test).
// Sessions and relay pumps left behind are stopped with the loop, so nothing that holds a
// stream may be returned from the coroutine.
template <class F>
auto run(F make, std::chrono::seconds limit = std::chrono::seconds(60)) {
  asio::io_context io;
  auto future = asio::co_spawn(io, make(), asio::use_future);
  auto end = std::chrono::steady_clock::now() + limit;
  while (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < end)
    io.run_one_for(std::chrono::milliseconds(100));
  EXPECT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "coroutine did not finish";
  return future.get();
}

// "ok", or the failure's text.
template <class T>
std::string text_of(const Result<T>& r) {
  return r ? "ok" : r.error().to_string();
}

// A child process started by the test; stopped by its own pid when the test is done.
class Child {
 public:
  explicit Child(std::vector<std::string> argv) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out_ = fdopen(fds[0], "r");
  }
  ~Child() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (out_) fclose(out_);
  }
  // The next output line, without its line break; empty at the end of the output.
  std::string line() {
    std::string s;
    for (int c; out_ && (c = fgetc(out_)) != EOF && c != '\n';) s.push_back(static_cast<char>(c));
    return s;
  }
  // The first following line that starts with `word `, without that word.
  std::string value(const std::string& word) {
    for (std::string l = line(); !l.empty(); l = line())
      if (l.starts_with(word + " ")) return l.substr(word.size() + 1);
    return {};
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// The independent peers and relays of the tests, run with the system's Python and packages.
inline std::string script(const char* name) { return std::string(TESSALOY_TEST_SCRIPTS) + "/" + name; }

}  // namespace tessaloy::test
