// A build that stops on failed checks: the line is written, then the program ends. This file
// alone is compiled that way (it includes nothing but the check), so the rest of the suite keeps
// the normal build's recovery.
#undef BRICKTOWN_CHECKS_STOP
#define BRICKTOWN_CHECKS_STOP 1
#include "engine/math/check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

int Checked(int index) {
  if (!ENGINE_CHECK(index >= 0 && index < 3, "the first item is used")) return 0;
  return index;
}

TEST(CheckStopDeathTest, FailedCheckWritesItsLineAndStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(Checked(2), 2);
  EXPECT_DEATH(
      Checked(3),
      "check failed: index >= 0 && index < 3 at tests/engine/core/check_stop_test.cpp:[0-9]+; "
      "stopping");
  // Written once, whether the log (installed as the reporter) writes it or not.
  EXPECT_DEATH(Checked(3), ::testing::Truly([](const std::string& err) {
                 const std::string line = "check failed: index >= 0";
                 const size_t first = err.find(line);
                 return first != std::string::npos &&
                        err.find(line, first + 1) == std::string::npos;
               }));
}

}  // namespace
