/*
 * Hands each event to one process-wide sink, which set_log_sink may replace or remove from another
 * thread at any time.
 */
#include "tessaloy/log.hpp"

#include <memory>
#include <mutex>

namespace tessaloy {

namespace {
std::mutex sink_mutex;
std::shared_ptr<LogSink> current_sink;
}  // namespace

void set_log_sink(LogSink sink) {
  std::lock_guard lock(sink_mutex);
  current_sink = sink ? std::make_shared<LogSink>(std::move(sink)) : nullptr;
}

void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<std::pair<std::string_view, std::string>> fields) {
  // The copy keeps the sink alive if it is replaced meanwhile, and calling it outside the lock
  // lets a sink log or install another without deadlock.
  std::shared_ptr<LogSink> sink;
  {
    std::lock_guard lock(sink_mutex);
    sink = current_sink;
  }
  if (!sink) return;
  LogEvent event{level, std::string(target), std::string(message), {}};
  for (const auto& [k, v] : fields) event.fields.emplace_back(std::string(k), v);
  (*sink)(event);
}

}  // namespace tessaloy
