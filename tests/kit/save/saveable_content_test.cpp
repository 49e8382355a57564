// Saveables as content: identifiers written in the asset files and checked unique at load, and
// the list's "Remove empty elements" action, in memory and on the list's file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "kit/kit.h"
#include "kit/save/saveable_runtime_int_variable.h"
#include "kit/save/saveables_list.h"
#include "tests/testing/test_world.h"

namespace Stackyard::Save {
namespace {

// Loads in these tests use paths such as "save/list.asset.json", which resolve against this
// content root, so a world built with the default settings would not serve them.
engine::WorldSettings KitContent() {
  auto s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = KIT_TEST_CONTENT_DIR;
  return s;
}

TEST(KitSaveables, IdentifiersComeFromTheAssetFiles) {
  RegisterKitTypes();
  engine::testing::TestWorld t(KitContent());
  auto* list = t.world.content().LoadAsset<SaveablesList>("save/list.asset.json");
  // An ASSERT, since the lines below index up to entry 2 and must not run on a shorter list.
  ASSERT_EQ(list->Saveables().size(), 3u);
  EXPECT_EQ(list->Saveables()[0]->GetGuid(), "A");
  // The cast is unchecked: the first entry in the list file has to stay a
  // SaveableRuntimeIntVariable.
  EXPECT_EQ(static_cast<SaveableRuntimeIntVariable*>(list->Saveables()[0].Get())->InitialValue(),
            50);
  // Loading keeps an empty entry in its place, so "B" is found at index 2, not 1.
  EXPECT_FALSE(list->Saveables()[1]);
  EXPECT_EQ(list->Saveables()[2]->GetGuid(), "B");
}

TEST(KitSaveables, ADuplicateOrMissingIdentifierIsALoadErrorNamingTheFiles) {
  RegisterKitTypes();
  engine::testing::TestWorld t(KitContent());
  // Caught by hand because EXPECT_THROW would not show the message, which has to name both files
  // and the identifier they share.
  try {
    t.world.content().LoadAsset<SaveablesList>("save/twins.asset.json");
    FAIL() << "loaded a list with two saveables of one identifier";
  } catch (const engine::ContentError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("save/twin.asset.json"), std::string::npos) << text;
    EXPECT_NE(text.find("save/money.asset.json"), std::string::npos) << text;
    EXPECT_NE(text.find("\"A\""), std::string::npos) << text;
  }
  // One saveable listed twice: its second entry would be neither restored nor saved.
  try {
    t.world.content().LoadAsset<SaveablesList>("save/listed_twice.asset.json");
    FAIL() << "loaded a list that names one saveable twice";
  } catch (const engine::ContentError& e) {
    // Positions in the message count from 0: the repeat is the fourth entry, the original the
    // first.
    EXPECT_NE(std::string(e.what()).find("save/listed_twice.asset.json: _saveables[3]: "
                                         "save/money.asset.json is listed already as "
                                         "_saveables[0]"),
              std::string::npos)
        << e.what();
  }
  // The refused asset is not handed out later either.
  EXPECT_THROW(t.world.content().LoadAsset<SaveableSO>("save/twin.asset.json"),
               engine::ContentError);
  // An identifier is demanded of a saveable loaded directly, with no list involved.
  EXPECT_THROW(t.world.content().LoadAsset<SaveableSO>("save/noguid.asset.json"),
               engine::ContentError);
}

TEST(KitSaveables, RemoveEmptyElementsDropsEveryEmptyEntryTheFirstIncluded) {
  engine::testing::TestWorld t;
  auto* list = t.world.content().CreateAsset<SaveablesList>("list");
  auto* v = t.world.content().CreateAsset<SaveableRuntimeIntVariable>("v");
  auto* w = t.world.content().CreateAsset<SaveableRuntimeIntVariable>("w");
  // Empty entries lead, trail and stand side by side; a loop that erases one and then steps on
  // would miss the second of the pair. Six entries less four leave v and w, in their old order.
  list->Saveables() = {nullptr, v, nullptr, nullptr, w, nullptr};
  EXPECT_EQ(list->RemoveEmptyElements(), 4);
  ASSERT_EQ(list->Saveables().size(), 2u);
  EXPECT_EQ(list->Saveables()[0].Get(), v);
  EXPECT_EQ(list->Saveables()[1].Get(), w);
  // Also reachable by name, as a content tool or an authored event calls it.
  list->Saveables().push_back(nullptr);
  // The action is looked up by this exact text and the result is used unchecked, so a renamed
  // action breaks here.
  list->Type().FindAction("Remove empty elements")->invoke(*list, {});
  EXPECT_EQ(list->Saveables().size(), 2u);
}

TEST(KitSaveables, RemoveEmptyElementsOnTheListsFile) {
  auto dir = engine::testing::FreshTempDir("bricktown-kit-saveables-file");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  auto file = dir / "list.asset.json";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next call reads it.
  std::ofstream(file)
      << R"({"asset": "Stackyard.Save.SaveablesList", "_saveables": [null, "a.asset.json", null, "b.asset.json"]})";
  // Neither listed asset exists in the folder, so the entries must be handled as plain JSON,
  // without loading them.
  EXPECT_EQ(SaveablesList::RemoveEmptyElementsInFile(file), 2);
  auto j = nlohmann::json::parse(std::ifstream(file));
  EXPECT_EQ(j["_saveables"], nlohmann::json::parse(R"(["a.asset.json", "b.asset.json"])"));
  EXPECT_EQ(j["asset"], "Stackyard.Save.SaveablesList");

  // A file whose "asset" names another type is refused.
  std::ofstream(dir / "other.asset.json") << R"({"asset": "Something.Else"})";
  EXPECT_THROW(SaveablesList::RemoveEmptyElementsInFile(dir / "other.asset.json"),
               engine::ContentError);
  // Reached even after a failed EXPECT, which does not leave the test.
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Stackyard::Save
