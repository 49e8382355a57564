// The kit's content rules: a count, a price, a size or a sell value outside its range is refused
// when the file loads, naming the file, the field and the range (nothing is pulled into range
// behind the author's back), and a shared asset that cannot work (a pool without a template, a
// generator without data or portal) is refused at load rather than when it is first used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/kit/kit_world.h"

namespace Stackyard {
namespace {

namespace fs = std::filesystem;

// One row is one file, one load and one expected outcome. The ending of `file` also picks the
// loader in the test: names ending in ".template.json" go through LoadTemplate, all others through
// LoadAsset.
struct RuleCase {
  std::string file;  // written into a fresh content folder, then loaded
  std::string text;
  std::string error;  // the whole message; empty: the file loads
};

// A template holding one component of `type` with `fields`.
std::string OneComponent(const std::string& type, const std::string& fields) {
  // `type` is given without its "Stackyard." prefix, and `fields` is raw JSON members without
  // braces. It must not be empty, or the comma before it would leave invalid JSON.
  // "Resources.Unlocker" with "_requiredResource": 0 becomes a component
  // "Stackyard.Resources.Unlocker" holding that one field. As the list has a single entry, the
  // paths in the expected messages start at components[0].
  return R"({"name": "Thing", "components": [{"component": "Stackyard.)" + type + "\", " + fields +
         "}]}";
}

// Several rows work in pairs to pin a bound as inclusive: a SellValue of -12 is refused while 0
// loads, and a RowCount and ColumnCount of 30 load while a HeightCount of 31 is refused. Messages
// are matched whole, number format included: a limit of a million is written out, a billion
// appears as 1e+09. Changing a range or the wording of an error therefore means editing its rows
// here.
const RuleCase CASES[] = {
    {"data.asset.json", R"({"asset": "Stackyard.Pickables.PickableData", "SellValue": -12})",
     "data.asset.json: SellValue: the value -12 is outside the valid range 0 to 1000000"},
    {"data.asset.json", R"({"asset": "Stackyard.Pickables.PickableData", "SellValue": 0})", ""},
    {"pool.asset.json",
     R"({"asset": "Stackyard.Pickables.PickablePoolerSO", "_maxSize": -1,
         "_behaviour": "templates/ore.template.json"})",
     "pool.asset.json: _maxSize: the value -1 is outside the valid range 0 to 1000000"},
    {"pool.asset.json", R"({"asset": "Stackyard.Pickables.TextPoolerSO", "_maxSize": 5})",
     "pool.asset.json: _behaviour: the pool names no template, so it would hand nothing out; "
     "give the content path of the template it copies"},
    {"recipe.asset.json",
     R"({"asset": "Stackyard.Pickables.PickableCollectorMultipleConditionRuleset",
         "TypeCountPairs": [{"Count": 0}]})",
     "recipe.asset.json: TypeCountPairs[0].Count: the value 0 is outside the valid range 1 to "
     "1000000"},
    {"recipe.asset.json",
     R"({"asset": "Stackyard.Pickables.PickableCollectorStockpilerRuleset",
         "InputPoolerSO": "pools/ore.asset.json"})",
     "recipe.asset.json: OutputPoolerSO: no pickable type to make"},
    {"thing.template.json",
     OneComponent("Inventory.InventoryManager", R"("_inventoryInvisible": {"_capacity": -1})"),
     "thing.template.json: components[0]._inventoryInvisible._capacity: the value -1 is outside "
     "the valid range 0 to 1000000"},
    {"thing.template.json",
     OneComponent("Inventory.InventoryManager",
                  R"("_inventoryVisible": {"_rowColumnHeight": {"RowCount": 0}})"),
     "thing.template.json: components[0]._inventoryVisible._rowColumnHeight.RowCount: the value 0 "
     "is outside the valid range 1 to 30"},
    {"thing.template.json",
     OneComponent("Pickables.PickableCollectorStockpiler",
                  R"("RowColumnHeight": {"RowCount": 30, "ColumnCount": 1, "HeightCount": 31})"),
     "thing.template.json: components[0].RowColumnHeight.HeightCount: the value 31 is outside the "
     "valid range 1 to 30"},
    {"thing.template.json",
     OneComponent("Pickables.PickableCollectorStockpiler",
                  R"("RowColumnHeight": {"RowCount": 30, "ColumnCount": 30, "HeightCount": 1})"),
     ""},
    {"thing.template.json", OneComponent("Resources.Unlocker", R"("_requiredResource": -1)"),
     "thing.template.json: components[0]._requiredResource: the value -1 is outside the valid "
     "range 0 to 1e+09"},
    {"thing.template.json", OneComponent("Resources.Unlocker", R"("_requiredResource": 0)"), ""},
    {"thing.template.json",
     OneComponent("Resources.ResourceSpender", R"("_visualFeedbackSpawnRate": 0)"),
     "thing.template.json: components[0]._visualFeedbackSpawnRate: the value 0 is outside the "
     "valid range 1 to 40"},
    {"thing.template.json",
     OneComponent("Resources.ResourceSpender", R"("_visualFeedbackSpawnRate": 41)"),
     "thing.template.json: components[0]._visualFeedbackSpawnRate: the value 41 is outside the "
     "valid range 1 to 40"},
    {"thing.template.json",
     OneComponent("LevelGeneration.LevelGenerationTrigger", R"("_tileLength": -1)"),
     "thing.template.json: components[0]._tileLength: the value -1 is outside the valid range 0 "
     "to 1000"},
    {"thing.template.json",
     OneComponent("LevelGeneration.LevelGenerationTrigger", R"("_level": -1)"),
     "thing.template.json: components[0]._level: the value -1 is outside the valid range 0 to "
     "1000000"},
    {"money.asset.json",
     R"({"asset": "Stackyard.Save.SaveableRuntimeIntVariable", "_guid": "m", "_initialValue": -1})",
     "money.asset.json: _initialValue: the value -1 is outside the valid range 0 to 1e+09"},
    {"generator.asset.json",
     R"({"asset": "Stackyard.LevelGeneration.LevelGenerator",
         "_datas": ["levelgen/data.asset.json", null],
         "_townPortal": "levelgen/portal.template.json"})",
     "generator.asset.json: _datas[1] is not set"},
};

// Every row runs even after one fails, since the comparison is an EXPECT. A load that throws
// nothing leaves `error` empty, which is just what the accepted rows expect, so one comparison
// serves both kinds of row.
TEST(KitContentRulesTest, ValuesOutOfRangeAndUnusableAssetsAreRefusedWhenTheyLoad) {
  const fs::path root = engine::testing::FreshTempDir("kit-content-rules");
  // The rows write into a copy, so the source content stays untouched while paths such as
  // templates/ore.template.json are looked up under the same root.
  fs::copy(KIT_TEST_CONTENT_DIR, root, fs::copy_options::recursive);
  for (const RuleCase& c : CASES) {
    SCOPED_TRACE(c.file + ": " + c.text);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the load below reads it.
    std::ofstream(root / c.file) << c.text;
    engine::WorldSettings settings = testing::KitWorld::DefaultSettings();
    settings.contentRoot = root;
    // A new world for each row matters because many rows reuse the name thing.template.json:
    // nothing an earlier world loaded under that name can answer for this one.
    testing::KitWorld w(settings);
    engine::RegisterPhysicsTypes();  // the generator's portal is a trigger
    std::string error;
    try {
      if (c.file.ends_with(".template.json"))
        w.world.content().LoadTemplate(c.file);
      else
        w.world.content().LoadAsset(c.file, engine::Asset::StaticType());
    } catch (const engine::ContentError& e) {
      // The text is copied because the exception is gone once the handler ends, and the comparison
      // comes after it.
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    // Removed before the next row, so each load sees the copied content plus its own file only.
    fs::remove(root / c.file);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace Stackyard
