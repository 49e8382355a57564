// A save killed at any moment (SIGKILL: no handler, no flush) leaves "gamedata.json" either as it
// was or complete, never cut short or empty, and with the entries of other scenes it held. A
// child process saves a long list over and over; once its first save is on the disk, the parent
// kills it at spread-out moments of the saves that follow and reads what is left after each kill.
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
constexpr int OTHERS = 3000;  // entries of other scenes, in the file before the first start

// Saves over and over; writes one byte to `ready` once the first save is on the disk.
[[noreturn]] void SaveForever(int ready) {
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
    if (round == 1) {
      char byte = 1;
      if (write(ready, &byte, 1) != 1) _exit(3);
    }
  }
}

TEST(KitSaveKill, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
  auto dir = engine::testing::FreshTempDir("bricktown-kitsave-kill");
  std::filesystem::remove_all(dir);
  engine::Application::SetPersistentDataPath(dir.string());
  const auto file = dir / SaveManager::FILE_NAME;
  std::string others = R"({"keys":[)", values;
  for (int i = 0; i < OTHERS; ++i) {
    others += (i ? ",\"other-" : "\"other-") + std::to_string(i) + "\"";
    values += (i ? "," : "") + std::to_string(-i);
  }
  others += R"(],"values":[)" + values + "]}";
  for (int attempt = 0; attempt < 12; ++attempt) {
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(engine::WriteFileAtomically(file, others));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ready[0]);
      SaveForever(ready[1]);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the saving child did not start";
    close(ready[0]);
    // Kills spread over the next few saves: each takes about a millisecond or more.
    std::this_thread::sleep_for(std::chrono::microseconds(250 * attempt));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    auto text = engine::ReadWholeFile(file);
    ASSERT_TRUE(text && !text->empty()) << "attempt " << attempt;
    SaveData data;
    std::vector<std::string> problems;
    ASSERT_NO_THROW(data = SaveData::FromJson(*text, problems))
        << "attempt " << attempt << ": " << text->substr(0, 80);
    ASSERT_EQ(data.saves.size(), static_cast<size_t>(OTHERS + VARIABLES));
    // The listed variables first, then the other scenes' entries as they were.
    for (int i = 0; i < OTHERS; ++i) {
      ASSERT_EQ(data.keys[static_cast<size_t>(VARIABLES + i)], "other-" + std::to_string(i));
      ASSERT_EQ(data.values[static_cast<size_t>(VARIABLES + i)], -i);
    }
    // One save's values throughout: never a mix of two rounds.
    int32_t round = data.values.front();
    for (size_t i = 0; i < VARIABLES; ++i) ASSERT_EQ(data.values[i], round);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace Stackyard::Save
#endif
