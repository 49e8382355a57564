// Every content error stops every way of running the game with status 1, and the message names
// the file and the place in it: `--check-content` fails on it, and a headless run of the scene
// that uses the file (the game's or the kit showcase's) refuses to start. Each case is the
// shipped content with one file broken, in a folder of its own; the shipped scenes themselves run
// without a single error line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/log.h"
#include "tests/apps/bricktown/app_run.h"

namespace bricktown {
namespace {

namespace fs = std::filesystem;

using apptest::Outcome;

// One broken file: `find` replaced by `text` in it (the whole file when `find` is empty), or the
// file removed when `remove` is set.
struct Edit {
  std::string file, find, text;
  bool remove = false;
};

struct BrokenContent {
  std::string what;
  Edit edit;
  std::string scene;  // the scene that loads the file
  // In the report and in the run's error, in this order: the file, the place, the reason.
  std::vector<std::string> message;
};

const std::vector<BrokenContent> CASES = {
    {"a sprite whose PNG is missing",
     {"sprites/corner.png", "", "", true},
     "Main",
     {"sprites/corner.asset.json: file: sprites/corner.png: cannot open the file"}},
    {"a sprite whose file is not a PNG",
     {"sprites/corner.png", "", "not a picture"},
     "Main",
     {"sprites/corner.asset.json: file: sprites/corner.png: not a PNG file"}},
    {"an empty craft ruleset",
     {"kit_demo/rules/craft.asset.json", "",
      R"({"asset": "Stackyard.Pickables.PickableCollectorMultipleConditionRuleset",
          "TypeCountPairs": [], "OutputPooler": "kit_demo/pools/gem.asset.json"})"},
     "KitDemo",
     {"kit_demo/rules/craft.asset.json: TypeCountPairs: the recipe names no pickable type"}},
    {"a recipe monitor with fewer text fields than the recipe has pairs",
     {"kit_demo/rules/craft.asset.json", R"("TypeCountPairs": [)",
      R"("TypeCountPairs": [{"PickablePooler": "kit_demo/pools/gem.asset.json", "Count": 1},)"},
     "KitDemo",
     {"scenes/KitDemo.scene.json: Stackyard.Pickables.MultipleConditionMonitor on \"Workshop "
      "needs\": _itemCountTexts: 2 text fields for the 3 pairs of the recipe "
      "kit_demo/rules/craft.asset.json"}},
    {"a pool with no template",
     {"kit_demo/pools/gem.asset.json", "",
      R"({"asset": "Stackyard.Pickables.PickablePoolerSO", "_maxSize": 30})"},
     "KitDemo",
     {"kit_demo/pools/gem.asset.json: _behaviour: the pool names no template"}},
    {"a kit level generator without data",
     {"kit_demo/level/generator.asset.json", "",
      R"({"asset": "Stackyard.LevelGeneration.LevelGenerator", "_datas": [],
          "_townPortal": "kit_demo/level/portal.template.json"})"},
     "KitDemo",
     {"kit_demo/level/generator.asset.json: _datas: no level data"}},
    {"a kit level generator without a town portal",
     {"kit_demo/level/generator.asset.json", "",
      R"({"asset": "Stackyard.LevelGeneration.LevelGenerator",
          "_datas": ["kit_demo/level/data.asset.json"]})"},
     "KitDemo",
     {"kit_demo/level/generator.asset.json: _townPortal: no portal template"}},
    {"an entrance to a level its generator does not hold",
     {"scenes/KitDemo.scene.json", R"("_level": 0,)", R"("_level": 3,)"},
     "KitDemo",
     {"scenes/KitDemo.scene.json: Stackyard.LevelGeneration.LevelGenerationTrigger on "
      "\"Excursion\": _level: 3 is not a level of kit_demo/level/generator.asset.json, whose "
      "_datas hold 1 level"}},
    {"an empty level list",
     {"assets/levels.asset.json", "", R"({"asset": "LevelGenerator", "levels": []})"},
     "Main",
     {"assets/levels.asset.json: levels: the list names no level template"}},
    {"an ignored layer pair out of range",
     {"assets/physics.asset.json", "[6, 12]", "[6, 40]"},
     "Main",
     {"assets/physics.asset.json: ignoredLayerPairs[1]: [6, 40] is not a pair of layer numbers"}},
    {"a negative sell value",
     {"kit_demo/data/gem.asset.json", R"("SellValue": 12)", R"("SellValue": -12)"},
     "KitDemo",
     {"kit_demo/data/gem.asset.json: SellValue: the value -12 is outside the valid range 0 to "
      "1000000"}},
    {"a negative pool size",
     {"kit_demo/pools/gem.asset.json", R"("_maxSize": 30)", R"("_maxSize": -1)"},
     "KitDemo",
     {"kit_demo/pools/gem.asset.json: _maxSize: the value -1 is outside the valid range 0 to "
      "1000000"}},
    {"a negative initial value of a saved variable",
     {"kit_demo/variables/money.asset.json", R"("_initialValue": 0)", R"("_initialValue": -5)"},
     "KitDemo",
     {"kit_demo/variables/money.asset.json: _initialValue: the value -5 is outside the valid "
      "range 0 to 1e+09"}},
    {"a number beyond the range of a double",
     {"assets/physics.asset.json", "-9.81", "-1e400"},
     "Main",
     {"assets/physics.asset.json: ", "a number is out of range"}},
    {"an asset file without its \"asset\" key",
     {"assets/physics.asset.json", R"("asset": "PhysicsSettings",)", ""},
     "Main",
     {"assets/physics.asset.json: ", "an asset file is {\"asset\": \"TypeName\""}},
    {"lists nested too deep",
     {"assets/physics.asset.json", "[[6, 10]",
      "[" + std::string(130, '[') + std::string(130, ']') + ", [6, 10]"},
     "Main",
     {"assets/physics.asset.json: ", "lists and objects are nested more than 128 deep"}},
};

// Whether `text` holds each of `parts`, in order.
bool Says(const std::string& text, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const std::string& part : parts) {
    at = text.find(part, at);
    if (at == std::string::npos) return false;
    at += part.size();
  }
  return true;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped content with the case's file broken, in `root`.
void BuildBrokenContent(const BrokenContent& c, const fs::path& root) {
  fs::remove_all(root);
  fs::copy(engine::Content::DefaultRoot(), root, fs::copy_options::recursive);
  const fs::path file = root / c.edit.file;
  ASSERT_TRUE(fs::exists(file)) << file;
  if (c.edit.remove) {
    fs::remove(file);
    return;
  }
  std::string text = c.edit.text;
  if (!c.edit.find.empty()) {
    std::string original = ReadFile(file);
    const size_t at = original.find(c.edit.find);
    ASSERT_NE(at, std::string::npos) << c.edit.file << " holds no " << c.edit.find;
    text = original.replace(at, c.edit.find.size(), c.edit.text);
  }
  std::ofstream(file, std::ios::binary) << text;
}

class ContentErrorRunTest : public apptest::FreshDataDirTest {
 protected:
  ContentErrorRunTest() : FreshDataDirTest("bricktown-content-errors") {}
};

TEST_F(ContentErrorRunTest, EveryErrorFailsTheCheckAndStopsTheRunNamingTheFileAndThePlace) {
  const fs::path root = engine::testing::FreshTempDir("bricktown-broken-content");
  for (const BrokenContent& c : CASES) {
    SCOPED_TRACE(c.what);
    BuildBrokenContent(c, root / "content");
    if (HasFatalFailure()) return;  // the shipped file changed: the case needs updating
    Outcome check = apptest::Run({"--check-content", "--content", (root / "content").string(),
                                  "--data-dir", (root / "data").string()});
    EXPECT_EQ(check.status, 1) << check.out << check.err;
    EXPECT_TRUE(Says(check.out, c.message)) << check.out;
    fs::remove_all(dir);
    Outcome run = apptest::Run({"--headless", "--scene", c.scene, "--frames", "10", "--content",
                                (root / "content").string(), "--data-dir", dir.string()});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_TRUE(Says(run.err, c.message)) << run.err;
  }
  fs::remove_all(root);
}

// A scene of the shipped content logs no error as it starts and plays its first seconds.
TEST_F(ContentErrorRunTest, EveryShippedSceneRunsWithoutAnErrorLine) {
  std::vector<std::string> scenes;
  for (auto& entry : fs::directory_iterator(engine::Content::DefaultRoot() / "scenes")) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".scene.json")) scenes.push_back(name.substr(0, name.find('.')));
  }
  ASSERT_GE(scenes.size(), 7u);
  for (const std::string& scene : scenes) {
    SCOPED_TRACE(scene);
    fs::remove_all(dir);
    engine::LogCapture log;
    Outcome r = apptest::Run({"--headless", "--scene", scene, "--frames", "120", "--seed", "1",
                              "--data-dir", dir.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line : log.Errors()) ADD_FAILURE() << line;
  }
}

}  // namespace
}  // namespace bricktown
