#pragma once
// The engine's log: info, warning and error lines. Every line goes to the installed sinks; with
// no sink installed, lines go to standard error. Tests install a LogCapture to read them back.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level = LogLevel::Info;
  std::string text;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  using Sink = std::function<void(const LogEntry&)>;
  // Installs a sink; returns a token for RemoveSink. While any sink is installed, standard error
  // is left alone unless a sink forwards there itself.
  static int AddSink(Sink sink);
  static void RemoveSink(int token);
};

// Records every log line written while it lives (and keeps them off standard error).
// Not thread-safe; the engine logs from the main thread only.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& entries() const { return entries_; }
  std::vector<std::string> Texts(LogLevel level) const;  // texts of one level, in order
  std::vector<std::string> Errors() const { return Texts(LogLevel::Error); }
  bool Contains(std::string_view fragment) const;  // any line containing the fragment
  void Clear() { entries_.clear(); }

 private:
  std::vector<LogEntry> entries_;
  int token_ = 0;
};

}  // namespace engine
