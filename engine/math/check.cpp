#include "engine/math/check.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {
namespace {

// Constant-initialised, so a check that fails during static initialisation still reports.
CheckReporter g_reporter = nullptr;

// Every source file of the tree is compiled from the same root as this one.
std::string_view SourceRoot() {
  std::string_view self = __FILE__;
  constexpr std::string_view inTree = "engine/math/check.cpp";
  if (self.size() < inTree.size() || self.substr(self.size() - inTree.size()) != inTree) return {};
  return self.substr(0, self.size() - inTree.size());
}

}  // namespace

CheckReporter SetCheckReporter(CheckReporter reporter) {
  CheckReporter previous = g_reporter;
  g_reporter = reporter;
  return previous;
}

namespace detail {

std::string_view CheckedFilePath(const char* file) {
  std::string_view path = file ? file : "?";
  std::string_view root = SourceRoot();
  if (!root.empty() && path.substr(0, root.size()) == root) path.remove_prefix(root.size());
  return path;
}

void CheckFailed(const char* condition, const char* recovery, const char* file, int line,
                 bool stop) {
  std::string text = "check failed: ";
  text += condition;
  text += " at ";
  text += CheckedFilePath(file);
  text += ':';
  text += std::to_string(line);
  if (stop) {
    text += "; stopping (checks stop the program in this build)";
  } else if (recovery && *recovery) {
    text += "; ";
    text += recovery;
  }
  bool onStandardError = true;
  if (g_reporter)
    onStandardError = g_reporter(text);
  else
    std::fprintf(stderr, "error: %s\n", text.c_str());
  if (stop) {
    // The reporter may have kept the line elsewhere (a sink, a buffer); it must be out before
    // the process ends, once.
    if (!onStandardError) std::fprintf(stderr, "error: %s\n", text.c_str());
    std::fflush(stderr);
    std::abort();
  }
}

}  // namespace detail
}  // namespace engine
