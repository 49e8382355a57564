#pragma once
// A debug log line that exists only in logging builds: without ENABLE_LOGS defined the call and
// the evaluation of its argument are compiled out entirely.
//
//   STACKYARD_EDITOR_LOG("spawned " + std::to_string(n));

#ifdef ENABLE_LOGS
#include <string_view>

#include "engine/core/log.h"

namespace Stackyard::Helpers {
struct EditorOnlyDebugger {
  static void Log(std::string_view logMsg) { engine::Log::Info(logMsg); }
};
}  // namespace Stackyard::Helpers

#define STACKYARD_EDITOR_LOG(logMsg) ::Stackyard::Helpers::EditorOnlyDebugger::Log(logMsg)
#else
#define STACKYARD_EDITOR_LOG(logMsg) ((void)0)
#endif
