/*
 * Sends log lines to the installed sinks, or to standard error while there are none. Failed checks
 * are routed into the same log by a reporter registered during static initialisation. LogCapture
 * is a sink that keeps the entries for as long as it lives.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>

#include "engine/math/check.h"

namespace engine {
namespace {

struct SinkSlot {
  int token;
  Log::Sink sink;
};

// A local static is built on first use, so logging works during other files' static
// initialisation.
std::vector<SinkSlot>& Sinks() {
  static std::vector<SinkSlot> sinks;
  return sinks;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}

// Failed programmer-error checks are error lines of this log, so sinks (and tests) see them.
bool ReportCheck(std::string_view line) {
  // Read before logging, since a sink may change the list.
  const bool toStandardError = Sinks().empty();  // the log writes there while it has no sink
  Log::Error(line);
  return toStandardError;
}
[[maybe_unused]] const bool g_checksReportHere = (SetCheckReporter(&ReportCheck), true);

}  // namespace

void Log::Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  auto& sinks = Sinks();
  if (sinks.empty()) {
    // A string_view need not end in a null character, so its length is passed along.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    return;
  }
  LogEntry entry{level, std::string(text)};
  // A sink may install or remove sinks; walk a copy.
  auto copy = sinks;
  // A sink added during this loop first gets the next line.
  for (auto& slot : copy) slot.sink(entry);
}

// Tokens count up from 1 and are not reused after removal.
int Log::AddSink(Sink sink) {
  static int next = 1;
  Sinks().push_back({next, std::move(sink)});
  return next++;
}

void Log::RemoveSink(int token) {
  auto& sinks = Sinks();
  std::erase_if(sinks, [token](const SinkSlot& s) { return s.token == token; });
}

LogCapture::LogCapture() {
  // The sink captures `this`, so the destructor has to remove it.
  token_ = Log::AddSink([this](const LogEntry& e) { entries_.push_back(e); });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(token_);
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level == level) out.push_back(e.text);
  return out;
}

// Searches entries of every level; an empty fragment matches as soon as there is one entry.
bool LogCapture::Contains(std::string_view fragment) const {
  for (auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
