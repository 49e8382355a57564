// The kept recordings of tests/replays, played back: each must end in the state digest it was
// kept with, so a change that alters play shows here at once. When the change is intended,
// scripts/renew-replay-fixtures.sh records them again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/apps/bricktown/app_run.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

struct Fixture {
  std::string name, state;
};
void PrintTo(const Fixture& f, std::ostream* os) {
  *os << f.name;
}

// expected.txt: "<name>.recording state=<hex>" a line.
std::vector<Fixture> Fixtures() {
  std::vector<Fixture> out;
  std::ifstream in(fs::path(BRICKTOWN_REPLAY_FIXTURES) / "expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    Fixture f;
    if (words >> f.name >> f.state) out.push_back(f);
  }
  return out;
}

class ReplayFixtureTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(ReplayFixtureTest, EndsInItsKeptState) {
  const Fixture& f = GetParam();
  apptest::Outcome r =
      apptest::Run({"--replay", (fs::path(BRICKTOWN_REPLAY_FIXTURES) / f.name).string()});
  ASSERT_EQ(r.status, 0) << r.err
                         << "\n(content or the game's version changed: if intended, run "
                            "scripts/renew-replay-fixtures.sh)";
  EXPECT_NE(r.out.find(f.state + "\n"), std::string::npos)
      << f.name << " now ends in another state:\n"
      << r.out << "play changed; if that is intended, run scripts/renew-replay-fixtures.sh";
}

INSTANTIATE_TEST_SUITE_P(Kept, ReplayFixtureTest, ::testing::ValuesIn(Fixtures()),
                         [](const ::testing::TestParamInfo<Fixture>& info) {
                           std::string name = info.param.name.substr(0, info.param.name.find('.'));
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

TEST(ReplayFixtures, AreThere) {
  EXPECT_GE(Fixtures().size(), 3u) << "tests/replays/expected.txt is missing or short";
}

}  // namespace
}  // namespace bricktown
