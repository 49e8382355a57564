#pragma once
// Runs of the game as its command line starts them, for tests of whole runs: the flags are parsed
// as main() parses them and the mode they select runs to its end, its output captured.
#include <gtest/gtest.h>

#include <filesystem>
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
