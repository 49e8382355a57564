#pragma once
// Checks for programmer errors: conditions that hold unless the calling code is wrong (an index
// out of range, a handle released twice, a frame stepped from inside a frame). Bad data (content,
// saves, flags) is not a programmer error; it is reported to the user by whoever reads it.
//
//   if (!ENGINE_CHECK(index >= 0 && index < Length(), "nothing is removed")) return;
//
// ENGINE_CHECK(condition, recovery) is true when the condition holds. When it does not:
// - the normal build (NDEBUG: Release, RelWithDebInfo, the web page) writes one error line
//   through the engine's log, "check failed: <condition> at <file>:<line>; <recovery>", and the
//   macro is false, so the call site recovers as its recovery text says (returns, skips, clamps);
// - a debug build (no NDEBUG) writes the same line and stops the program (std::abort), so the
//   fault is seen where it happens. Define BRICKTOWN_CHECKS_STOP to 1 or 0 to choose either way
//   regardless of NDEBUG.
// The condition is evaluated exactly once. A passing check costs the comparison and a branch the
// compiler lays out as taken; the failure path is out of line.
//
// This header sits in the lowest engine module so every module can use it; the log (engine/core)
// installs itself as the reporter, and until it has (or where it is not linked) the line goes to
// standard error.

#include <string_view>

#if defined(BRICKTOWN_CHECKS_STOP)
#define ENGINE_CHECKS_STOP (BRICKTOWN_CHECKS_STOP != 0)
#elif defined(NDEBUG)
#define ENGINE_CHECKS_STOP false
#else
#define ENGINE_CHECKS_STOP true
#endif

#define ENGINE_CHECK(condition, recovery)                                         \
  (__builtin_expect(static_cast<bool>(condition), 1)                              \
       ? true                                                                     \
       : (::engine::detail::CheckFailed(#condition, recovery, __FILE__, __LINE__, \
                                        ENGINE_CHECKS_STOP),                      \
          false))

namespace engine {

// Receives each failed check's line and says whether it wrote it to standard error itself (a
// build that stops then writes it there only when the reporter did not). Must not throw; may be
// called before main.
using CheckReporter = bool (*)(std::string_view line);
// Installs the reporter (nullptr: standard error) and returns the previous one.
CheckReporter SetCheckReporter(CheckReporter reporter);

namespace detail {
// Reports the failure and, when `stop` is true, aborts. `file` is shortened to the path inside
// the source tree.
[[gnu::cold, gnu::noinline]] void CheckFailed(const char* condition, const char* recovery,
                                              const char* file, int line, bool stop);
// `file` as a failed check's line names it: the path inside the source tree when it lies there.
std::string_view CheckedFilePath(const char* file);
}  // namespace detail

}  // namespace engine
