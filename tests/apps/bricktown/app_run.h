#pragma once
// Runs of the game as its command line starts them, for tests of whole runs: the flags are parsed
// as main() parses them and the mode they select runs to its end, its output captured.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "apps/bricktown/options.h"
#include "apps/bricktown/run.h"
#include "tests/testing/test_world.h"

namespace bricktown::apptest {

struct Outcome {
  int status = -1;
  std::string out, err;
};

// A headless run (or `--check-content`) of `args`; a flag the parser refuses fails the test.
inline Outcome Run(const std::vector<std::string>& args) {
  ParseResult parsed = ParseOptions(args);
  EXPECT_EQ(parsed.error, "");
  std::ostringstream out, err;
  Outcome r;
  r.status = parsed.options.checkContent ? RunContentCheck(parsed.options, out, err)
                                         : RunHeadless(parsed.options, out, err);
  r.out = out.str();
  r.err = err.str();
  return r;
}

inline std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game's own executable started with `args`, its output (both streams) appended to `log`;
// -1 when it cannot be started. For runs that a test signals or kills.
inline pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& log) {
  std::vector<std::string> words = args;
  std::string exe = BRICKTOWN_EXE;
  std::vector<char*> argv{exe.data()};
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The exit status of `pid` once it ends, or 128 + the signal that ended it.
inline int WaitStatus(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The game's executable run as a process of its own with `args`, as a player starts it: its
// exit status (128 + the signal when one ended it) and its output, both streams in `out`.
inline Outcome RunProgram(const std::vector<std::string>& args, const std::filesystem::path& log) {
  std::filesystem::remove(log);
  Outcome r;
  if (pid_t pid = Spawn(args, log); pid > 0) r.status = WaitStatus(pid);
  r.out = ReadText(log);
  return r;
}

// A fresh data folder of the test's own, `dir`, removed again after the test.
class FreshDataDirTest : public ::testing::Test {
 protected:
  explicit FreshDataDirTest(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    dir = engine::testing::FreshTempDir(prefix_);
    std::filesystem::remove_all(dir);  // the game makes its data folder itself
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::filesystem::path dir;

 private:
  std::string prefix_;
};

}  // namespace bricktown::apptest
