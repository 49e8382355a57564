#pragma once
// Headless runs of the kit showcase for tests: the scene started with a fixed seed in a fresh
// data folder of the test's own, its save file and its summary line read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/apps/bricktown/app_run.h"

namespace bricktown::apptest {

class KitDemoRunTest : public FreshDataDirTest {
 protected:
  explicit KitDemoRunTest(uint32_t seed = 5) : FreshDataDirTest("bricktown-kitdemo"), seed_(seed) {}

  // `--headless --scene KitDemo --seed N`, then `args`, then the test's data folder.
  Outcome Start(std::vector<std::string> args) const {
    args.insert(args.begin(),
                {"--headless", "--scene", "KitDemo", "--seed", std::to_string(seed_)});
    args.insert(args.end(), {"--data-dir", dir.string()});
    return apptest::Run(args);
  }
  // The showcase's save file as it is now; empty when there is none.
  std::string Saved() const {
    std::ifstream in(dir / "gamedata.json", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The number after "name=" in a summary line; -1 when there is none.
  static long Field(const std::string& line, const std::string& name) {
    std::smatch m;
    if (!std::regex_search(line, m, std::regex(name + "=(-?[0-9]+)"))) return -1;
    return std::stol(m[1].str());
  }

 private:
  uint32_t seed_;
};

}  // namespace bricktown::apptest
