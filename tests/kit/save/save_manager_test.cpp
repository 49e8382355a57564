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

// The written order is the order identifiers entered the manager's record during the run: the
// listed saveables at the first save, in list order, then the file's other entries in the file's
// order; an entry listed later in the run joins the end.
TEST_F(KitSave, TheSaveWritesTheListedSaveablesFirstThenTheFilesOtherEntries) {
  WriteFile(R"({"keys":["Old","B","Older","A"],"values":[9,4,-1,120]})");
  SceneRun run;
  run.t.Frame();
  EXPECT_EQ(run.a->RuntimeValue(), 120);
  EXPECT_EQ(run.b->RuntimeValue(), 4);
  run.t.world.SendApplicationPause(true);
  EXPECT_EQ(File(), R"({"keys":["A","B","Old","Older"],"values":[120,4,9,-1]})");
  EXPECT_TRUE(run.t.log.entries().empty());

  auto* c = run.Variable("C", 7);
  c->SetRuntimeValue(7);
  run.list->Saveables() = {c, run.b, run.a};
  run.t.world.SendApplicationQuit();
  EXPECT_EQ(File(), R"({"keys":["A","B","Old","Older","C"],"values":[120,4,9,-1,7]})");
}

// Identifiers the scene does not list belong to other scenes (or to a later version of this
// one): every save writes them back as they were, however many there are.
TEST_F(KitSave, EntriesTheSceneDoesNotListAreWrittenBackAsTheyWere) {
  std::string keys, values;
  for (int i = 0; i < 5000; ++i) {
    keys += ",\"other-" + std::to_string(i) + "\"";
    values += "," + std::to_string(i * 7 - 900);
  }
  WriteFile(R"({"keys":[)" + keys.substr(1) + R"(,"A"],"values":[)" + values.substr(1) + ",60]}");
  SceneRun run;
  run.t.Frame();
  EXPECT_EQ(run.a->RuntimeValue(), 60);
  run.a->SetRuntimeValue(61);
  run.t.world.SendApplicationQuit();
  const std::string saved = File();
  EXPECT_TRUE(saved == R"({"keys":["A","B")" + keys + R"(],"values":[61,0)" + values + "]}")
      << saved.substr(0, 120) << "…";
  EXPECT_TRUE(run.t.log.entries().empty());
}

// A file that reads but holds pairs, members or list entries that cannot be used: each costs only
// itself (a variable whose value cannot be used starts from its initial value), the file as it
// was is copied aside with a warning that names the place, and the next save leaves the unusable
// parts out.
TEST_F(KitSave, AnUnusablePairCostsOnlyItsOwnVariable) {
  struct Case {
    const char* file;
    int32_t a, b;         // after the restore (initial values 50 and 3; absent keeps 0)
    const char* saved;    // the next save
    const char* problem;  // in the warning
  } cases[] = {
      {R"({"keys":["A","B"],"values":[1,"2"]})", 1, 3, R"({"keys":["A","B"],"values":[1,3]})",
       R"(values[1] ("B") is the text "2", not a whole number of 32 bits)"},
      {R"({"keys":["A","B"],"values":[4294967296,8]})", 50, 8,
       R"({"keys":["A","B"],"values":[50,8]})", "values[0] (\"A\") is 4294967296"},
      {R"({"keys":["A","B"],"values":[-2147483649,[[8]]]})", 50, 3,
       R"({"keys":["A","B"],"values":[50,3]})", "values[1] (\"B\") is a list"},
      {R"({"keys":["A","B"],"values":[1e3,2.5]})", 1000, 3,
       R"({"keys":["A","B"],"values":[1000,3]})", "values[1] (\"B\") is 2.5"},
      // an unlisted pair whose value is unusable is left out too
      {R"({"keys":["Old","B"],"values":[null,8]})", 0, 8, R"({"keys":["A","B"],"values":[0,8]})",
       "values[0] (\"Old\") is null"},
      // a key that is not a text names no variable: A is then simply not in the file
      {R"({"keys":[5,"B"],"values":[1,2]})", 0, 2, R"({"keys":["A","B"],"values":[0,2]})",
       "keys[0] is 5, not a text"},
      {R"({"version":{"major":2},"keys":["A"],"values":[60]})", 60, 0,
       R"({"keys":["A","B"],"values":[60,0]})", "\"version\" is not a member of the file"},
      // lists of different lengths pair up to the shorter one: the longer one's rest is dropped
      // (here B, the third key, is not restored and keeps 0)
      {R"({"keys":["X","A","B"],"values":[7,8]})", 8, 0,
       R"({"keys":["A","B","X"],"values":[8,0,7]})",
       "\"keys\" holds 3 identifiers and \"values\" 2 values; the first 2 pairs are read"},
      {R"({"keys":["A"],"values":[7,8,9]})", 7, 0, R"({"keys":["A","B"],"values":[7,0]})",
       "\"keys\" holds 1 identifier and \"values\" 3 values; the first pair is read"},
      {R"({"keys":[],"values":[7]})", 0, 0, R"({"keys":["A","B"],"values":[0,0]})",
       "\"keys\" holds 0 identifiers and \"values\" 1 value; no pair is read"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::filesystem::remove_all(dir);
    WriteFile(c.file);
    SceneRun run;
    run.t.Frame();
    EXPECT_EQ(run.a->RuntimeValue(), c.a);
    EXPECT_EQ(run.b->RuntimeValue(), c.b);
    EXPECT_TRUE(run.t.log.Errors().empty());
    auto warnings = run.t.log.Texts(engine::LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("gamedata.json: "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(c.problem), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("kept as gamedata.json.unreadable"), std::string::npos)
        << warnings[0];
    run.t.world.SendApplicationQuit();
    EXPECT_EQ(ReadText(dir / "gamedata.json.unreadable"), c.file);
    EXPECT_EQ(File(), c.saved);
  }
}

std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') +
         std::string(static_cast<size_t>(depth), ']');
}

TEST_F(KitSave, AnUnreadableFileIsKeptAsideAndEveryVariableStartsFromItsInitialValue) {
  const std::string deep = Nested(100000);
  struct Case {
    std::string file;
    std::string problem;  // the place and what is wrong, after "gamedata.json: "
  } cases[] = {
      {R"({"keys":["A","B"],"values":[150,)",
       "line 1, column 33: it is not valid JSON (syntax error"},
      {"{\"keys\":[\"A\",\"B\"],\n \"values\":[1,1e400]}",
       "line 2, column 14: a number is beyond the range of a double"},
      {R"({"keys":["A","B"],"values":[1,)" + deep + "]}",
       "line 1, column 93: lists and objects are nested more than 64 deep"},
      {R"({"keys":["A","B"],"values":[1,2],"x":)" + deep + "}",
       "line 1, column 101: lists and objects are nested more than 64 deep"},
      {deep, "line 1, column 65: lists and objects are nested more than 64 deep"},
      {R"([150, 3])", "it holds a list instead of an object"},
      {R"({"keys":["A","B"]})", "it has no \"values\" list"},
      {R"({"keys":["A"],"values":5})", "\"values\" is a number, not a list"},
      {R"({"keys":["A"],"values":[1],"keys":["B"]})", "\"keys\" is given twice"},
      {R"({"keys":["A","B","A"],"values":[1,2,3]})",
       "keys[2]: the identifier \"A\" is given twice (also keys[0])"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 80));
    std::filesystem::remove_all(dir);
    WriteFile(c.file);
    SceneRun run;
    run.t.Frame();
    EXPECT_EQ(run.a->RuntimeValue(), 50);
    EXPECT_EQ(run.b->RuntimeValue(), 3);
    ASSERT_EQ(run.t.log.Errors().size(), 1u);
    const std::string error = run.t.log.Errors()[0];
    EXPECT_NE(error.find("gamedata.json: " + c.problem), std::string::npos) << error;
    EXPECT_NE(error.find("kept as gamedata.json.unreadable"), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u) << "the message quotes the file, not its values";
    run.t.world.SendApplicationQuit();
    EXPECT_EQ(ReadText(dir / "gamedata.json.unreadable"), c.file);  // untouched by the save
    EXPECT_EQ(File(), R"({"keys":["A","B"],"values":[50,3]})");
  }
}

TEST_F(KitSave, AFileBeyondTheSizeBoundIsNotReadAndAFolderIsLeftWhereItIs) {
  WriteFile("");
  std::filesystem::resize_file(dir / "gamedata.json", SaveData::MAX_FILE_BYTES + 1);  // sparse
  {
    SceneRun run;
    run.t.Frame();
    EXPECT_EQ(run.a->RuntimeValue(), 50);
    ASSERT_EQ(run.t.log.Errors().size(), 1u);
    EXPECT_NE(run.t.log.Errors()[0].find("gamedata.json: it is 67108865 bytes"), std::string::npos)
        << run.t.log.Errors()[0];
    EXPECT_EQ(std::filesystem::file_size(dir / "gamedata.json.unreadable"),
              SaveData::MAX_FILE_BYTES + 1);
  }
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "gamedata.json" / "inside");
  SceneRun run;
  run.t.Frame();
  EXPECT_EQ(run.b->RuntimeValue(), 3);
  ASSERT_EQ(run.t.log.Errors().size(), 1u);
  EXPECT_NE(run.t.log.Errors()[0].find("gamedata.json: it is a folder, not a file"),
            std::string::npos)
      << run.t.log.Errors()[0];
  EXPECT_TRUE(std::filesystem::exists(dir / "gamedata.json" / "inside"));
  EXPECT_FALSE(std::filesystem::exists(dir / "gamedata.json.unreadable"));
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
