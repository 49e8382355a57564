// The kit's save system: variables restored from and written to "gamedata.json", never losing the
// player's numbers (atomic writes, unreadable files kept aside, no save before the restore).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/application.h"
#include "kit/kit.h"
#include "kit/save/save_data.h"
#include "kit/save/save_manager.h"
#include "kit/save/saveable_int_variable_monitor.h"
#include "kit/save/saveable_runtime_int_variable.h"
#include "tests/testing/test_world.h"

namespace Stackyard::Save {
namespace {

using engine::testing::TestWorld;

std::filesystem::path TestDir() {
  return std::filesystem::temp_directory_path() /
         ("bricktown-kitsave-" +
          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
}

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One run of a scene: a world with variables A (initial 50) and B (initial 3) listed in that
// order, and a save manager on an object; the manager restores on the first frame.
struct SceneRun {
  TestWorld t;
  SaveableRuntimeIntVariable* a;
  SaveableRuntimeIntVariable* b;
  SaveablesList* list;
  SaveManager* manager;
  std::vector<int32_t> heardA;

  SceneRun() {
    RegisterKitTypes();
    a = Variable("A", 50);
    b = Variable("B", 3);
    a->ValueChanged.AddListener(
        engine::Delegate<void(int32_t)>::FromFunction([this](int32_t v) { heardA.push_back(v); }));
    list = t.world.content().CreateAsset<SaveablesList>("Saveables List");
    list->Saveables() = {a, b};
    auto* o = t.Object("Save Manager");
    manager = o->AddComponent<SaveManager>();
    manager->SetList(list);
  }
  SaveableRuntimeIntVariable* Variable(const std::string& guid, int32_t initial) {
    auto* v = t.world.content().CreateAsset<SaveableRuntimeIntVariable>(guid);
    v->SetGuid(guid);
    v->SetInitialValue(initial);
    return v;
  }
};

class KitSave : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestDir();
    std::filesystem::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void WriteFile(const std::string& text) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "gamedata.json", std::ios::binary) << text;
  }
  std::string File() const { return ReadText(dir / "gamedata.json"); }
  std::filesystem::path dir;
};

TEST_F(KitSave, FirstStartTakesInitialValuesAndTheSaveHasTheFilesExactShape) {
  SceneRun run;
  EXPECT_EQ(run.a->RuntimeValue(), 0);  // not restored before the first frame
  run.t.Frame();
  EXPECT_EQ(run.a->RuntimeValue(), 50);
  EXPECT_EQ(run.b->RuntimeValue(), 3);
  EXPECT_EQ(run.heardA, (std::vector<int32_t>{50}));  // listeners already see the restored value
  EXPECT_FALSE(std::filesystem::exists(dir / "gamedata.json"));  // saving only on pause and quit

  run.a->SetRuntimeValue(150);
  run.t.world.SendApplicationPause(true);
  EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[150,3]})");
  EXPECT_FALSE(std::filesystem::exists(dir / "gamedata.json.writing"));
  EXPECT_EQ(SaveManager::SavePath(), (dir / "gamedata.json").string());
}

TEST_F(KitSave, SavesOnPauseAndQuitOnly) {
  SceneRun run;
  run.t.Frame();
  run.t.world.SendApplicationPause(false);  // coming back is not a save point
  EXPECT_FALSE(std::filesystem::exists(dir / "gamedata.json"));
  run.b->SetRuntimeValue(9);
  run.t.world.SendApplicationQuit();
  EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[50,9]})");
  run.t.world.SendApplicationPause(true);
  run.t.world.SendApplicationPause(true);  // the same content, written again
  EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[50,9]})");
}

TEST_F(KitSave, ASecondRunRestoresInListOrder) {
  WriteFile(R"({"keys":["B","A"],"values":[4,120]})");
  SceneRun run;
  run.t.Frame();
  EXPECT_EQ(run.a->RuntimeValue(), 120);
  EXPECT_EQ(run.b->RuntimeValue(), 4);
  // The parsed record is not kept: the next save writes the list's order.
  run.t.world.SendApplicationQuit();
  EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[120,4]})");
}

TEST_F(KitSave, FilesThatDisagreeWithTheListRestoreWhatTheyPair) {
  struct Case {
    const char* file;
    int32_t a, b;       // after the restore
    const char* saved;  // the next save
  } cases[] = {
      // three keys, two values: the third key has no value and is ignored
      {R"({"keys":["A","B","C"],"values":[7,8]})", 7, 8, R"({"keys":["A","B"],"values":[7,8]})"},
      // more values than keys
      {R"({"keys":["A"],"values":[7,8,9]})", 7, 0, R"({"keys":["A","B"],"values":[7,0]})"},
      // an identifier no longer listed is dropped; an unknown member is ignored
      {R"({"version":2,"keys":["Old","A"],"values":[1,60]})", 60, 0,
       R"({"keys":["A","B"],"values":[60,0]})"},
      // a listed variable missing from the file keeps 0 (not its initial value), joins at the end
      {R"({"keys":["B"],"values":[5]})", 0, 5, R"({"keys":["A","B"],"values":[0,5]})"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(c.file);
    SceneRun run;
    run.t.Frame();
    EXPECT_EQ(run.a->RuntimeValue(), c.a);
    EXPECT_EQ(run.b->RuntimeValue(), c.b);
    EXPECT_TRUE(run.t.log.Errors().empty());
    run.t.world.SendApplicationQuit();
    EXPECT_EQ(File(), c.saved);
  }
}

TEST_F(KitSave, AnUnreadableFileIsKeptAsideAndEveryVariableStartsFromItsInitialValue) {
  const char* files[] = {
      R"({"keys":["A","B"],"values":[150,)",            // cut short
      R"([150, 3])",                                    // not an object
      R"({"keys":["A","B"]})",                          // no values
      R"({"keys":["A","A"],"values":[1,2]})",           // an identifier twice
      R"({"keys":["A","B"],"values":[1,"2"]})",         // a value that is not a number
      R"({"keys":["A","B"],"values":[1,4294967296]})",  // beyond 32 bits
      R"({"keys":["A",5],"values":[1,2]})",             // a key that is not a text
  };
  for (const char* text : files) {
    SCOPED_TRACE(text);
    std::filesystem::remove_all(dir);
    WriteFile(text);
    SceneRun run;
    run.t.Frame();
    EXPECT_EQ(run.a->RuntimeValue(), 50);
    EXPECT_EQ(run.b->RuntimeValue(), 3);
    ASSERT_EQ(run.t.log.Errors().size(), 1u);
    EXPECT_NE(run.t.log.Errors()[0].find("gamedata.json: "), std::string::npos);
    EXPECT_NE(run.t.log.Errors()[0].find("kept as gamedata.json.unreadable"), std::string::npos)
        << run.t.log.Errors()[0];
    run.t.world.SendApplicationQuit();
    EXPECT_EQ(ReadText(dir / "gamedata.json.unreadable"), text);  // untouched by the save
    EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[50,3]})");
  }
}

TEST_F(KitSave, ASecondUnreadableFileDoesNotReplaceTheFirst) {
  WriteFile("first");
  {
    SceneRun run;
    run.t.Frame();
  }
  WriteFile("second");
  {
    SceneRun run;
    run.t.Frame();
  }
  EXPECT_EQ(ReadText(dir / "gamedata.json.unreadable"), "first");
  EXPECT_EQ(ReadText(dir / "gamedata.json.unreadable-2"), "second");
}

TEST_F(KitSave, AFailedWriteIsLoggedAndLeavesThePreviousFile) {
  SceneRun run;
  run.t.Frame();
  ASSERT_TRUE(run.manager->SaveAll());
  // A folder in the way of the temporary file makes the write fail.
  std::filesystem::create_directories(dir / "gamedata.json.writing" / "x");
  run.a->SetRuntimeValue(1);
  run.t.world.SendApplicationPause(true);
  EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[50,3]})");
  ASSERT_EQ(run.t.log.Errors().size(), 1u);
  EXPECT_NE(run.t.log.Errors()[0].find("gamedata.json: cannot write"), std::string::npos)
      << run.t.log.Errors()[0];
}

TEST_F(KitSave, NothingIsWrittenBeforeTheRestore) {
  WriteFile(R"({"keys":["A","B"],"values":[900,9]})");
  SceneRun run;  // created, but its first frame has not come
  run.t.world.SendApplicationQuit();
  EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[900,9]})");
  EXPECT_TRUE(run.t.log.Contains("not restored yet"));
}

TEST_F(KitSave, ListEntriesThatCannotBeSavedAreSkippedWithAnError) {
  SceneRun run;
  auto* nameless = run.Variable("", 1);
  auto* twin = run.Variable("A", 2);
  run.list->Saveables() = {run.a, nullptr, nameless, twin, run.b};
  run.t.Frame();
  EXPECT_EQ(twin->RuntimeValue(), 0);
  EXPECT_EQ(run.t.log.Errors().size(), 2u);
  run.t.world.SendApplicationQuit();
  EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[50,3]})");
  EXPECT_EQ(run.t.log.Errors().size(), 2u);  // reported once, not at every save
}

TEST(KitSaveVariable, SettingTheSameValueStillRaisesTheChange) {
  TestWorld t;
  auto* v = t.world.content().CreateAsset<SaveableRuntimeIntVariable>("v");
  std::vector<int32_t> heard;
  v->ValueChanged.AddListener(
      engine::Delegate<void(int32_t)>::FromFunction([&](int32_t x) { heard.push_back(x); }));
  v->SetRuntimeValue(4);
  v->SetRuntimeValue(4);
  v->Add(-6);
  EXPECT_EQ(heard, (std::vector<int32_t>{4, 4, -2}));
  v->RestoreState(std::string("4"));  // not an int: ignored, with an error
  EXPECT_EQ(v->RuntimeValue(), -2);
  EXPECT_EQ(t.log.Errors().size(), 1u);
}

TEST(KitSaveMonitor, ShowsChangesWhileEnabledOnly) {
  TestWorld t;
  auto* v = t.world.content().CreateAsset<SaveableRuntimeIntVariable>("v");
  v->SetRuntimeValue(7);
  auto* o = t.Object("Counter");
  auto* label = o->AddComponent<engine::Label>();
  label->SetText("-");
  auto* monitor = o->AddComponent<SaveableIntVariableMonitor>();
  monitor->SetEnabled(false);
  monitor->Initialize(v);
  monitor->SetText(label);
  monitor->SetEnabled(true);
  EXPECT_EQ(label->text, "-");  // waits for the next change
  v->SetRuntimeValue(12);
  EXPECT_EQ(label->text, "12");
  monitor->SetEnabled(false);
  v->SetRuntimeValue(13);
  EXPECT_EQ(label->text, "12");
}

}  // namespace
}  // namespace Stackyard::Save
