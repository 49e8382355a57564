// A save killed at any moment (SIGKILL: no handler, no flush) leaves "gamedata.json" either as it
// was or complete, never cut short or empty. A child process saves a long list over and over;
// the parent kills it at spread-out moments and reads what is left after each kill.
#include <gtest/gtest.h>

#if defined(__unix__)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/core/application.h"
#include "engine/storage/save_file.h"
#include "kit/kit.h"
#include "kit/save/save_data.h"
#include "kit/save/save_manager.h"
#include "kit/save/saveable_runtime_int_variable.h"
#include "tests/testing/test_world.h"

namespace Stackyard::Save {
namespace {

constexpr int VARIABLES = 3000;

[[noreturn]] void SaveForever() {
  engine::testing::TestWorld t;
  auto* list = t.world.content().CreateAsset<SaveablesList>("list");
  std::vector<SaveableRuntimeIntVariable*> vars;
  for (int i = 0; i < VARIABLES; ++i) {
    auto* v = t.world.content().CreateAsset<SaveableRuntimeIntVariable>("v");
    v->SetGuid("variable-" + std::to_string(i));
    list->Saveables().push_back(v);
    vars.push_back(v);
  }
  auto* manager = t.Object("Save Manager")->AddComponent<SaveManager>();
  manager->SetList(list);
  t.Frame();
  for (int32_t round = 1;; ++round) {
    for (auto* v : vars) v->SetRuntimeValue(round);
    manager->SaveAll();
  }
}

TEST(KitSaveKill, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  auto dir = std::filesystem::temp_directory_path() / "bricktown-kitsave-kill";
  std::filesystem::remove_all(dir);
  engine::Application::SetPersistentDataPath(dir.string());
  const auto file = dir / SaveManager::FILE_NAME;
  int killedWithFile = 0;
  for (int attempt = 0; attempt < 12; ++attempt) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) SaveForever();
    // Spread the kills over the child's saving: a few milliseconds to a few tens.
    std::this_thread::sleep_for(std::chrono::microseconds(3000 + 2500 * attempt));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (!std::filesystem::exists(file)) continue;  // killed before its first save finished
    ++killedWithFile;
    auto text = engine::ReadWholeFile(file);
    ASSERT_TRUE(text && !text->empty()) << "attempt " << attempt;
    SaveData data;
    ASSERT_NO_THROW(data = SaveData::FromJson(*text)) << "attempt " << attempt << ": " << text->substr(0, 80);
    ASSERT_EQ(data.saves.size(), static_cast<size_t>(VARIABLES));
    // One save's values throughout: never a mix of two rounds.
    int32_t round = data.values.front();
    for (int32_t v : data.values) ASSERT_EQ(v, round);
  }
  EXPECT_GT(killedWithFile, 0) << "no kill came after a first save; the test proved nothing";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Stackyard::Save
#endif
