#pragma once
// Diagnostic events of the library: a level, a target named after the module, a message and named
// fields. Nothing depends on them; without a sink they go nowhere. A room token is never logged.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaloy {

enum class LogLevel { Debug, Info, Warn };

struct LogEvent {
  LogLevel level;
  std::string target;
  std::string message;
  std::vector<std::pair<std::string, std::string>> fields;
};

using LogSink = std::function<void(const LogEvent&)>;

// Installs the process's sink (the application's logger, or a test's recorder).
void set_log_sink(LogSink sink);
void log_event(LogLevel level, std::string_view target, std::string_view message,
               std::initializer_list<std::pair<std::string_view, std::string>> fields = {});

}  // namespace tessaloy
