// The kit's fuzz targets: its save file and its content (see fuzz_targets.h).
#include <algorithm>
#include <optional>
#include <sstream>

#include "apps/bricktown/options.h"
#include "apps/bricktown/run.h"
#include "engine/core/application.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "kit/levelgen/level_generation_trigger.h"
#include "kit/save/save_data.h"
#include "kit/save/save_manager.h"
#include "kit/save/saveable_runtime_int_variable.h"
#include "tests/fuzz/fuzz_targets.h"

namespace fs = std::filesystem;

namespace fuzz {

// ---- the kit's save file ---------------------------------------------------------------------

namespace {

using Stackyard::Save::OrderedSaves;
using Stackyard::Save::SaveData;
using Stackyard::Save::SaveFileError;

// The listed variables (identifier, initial value); the seeds use these identifiers and others.
const std::pair<const char*, int32_t> LISTED[] = {{"A", 50}, {"B", 3}, {"C", -7}};

// What a start must restore for a listed variable, by the file's reader on its own.
int32_t Restored(const std::optional<SaveData>& read, const std::string& guid, int32_t initial) {
  if (!read) return initial;  // no usable file: the initial value
  if (std::optional<int32_t> value = read->saves.Find(guid)) return *value;
  const auto& unusable = read->unusable;
  if (std::find(unusable.begin(), unusable.end(), guid) != unusable.end()) return initial;
  return 0;  // not in the file: a fresh variable keeps its 0
}

// Restores the listed variables from the data folder, changes each and quits; puts the values
// the quit must have written for them in `written`, in list order.
void PlayKitSave(const std::optional<SaveData>& read, OrderedSaves& written) {
  using namespace Stackyard::Save;
  engine::LogCapture quiet;
  engine::World world;
  auto* list = world.content().CreateAsset<SaveablesList>("list");
  std::vector<SaveableRuntimeIntVariable*> variables;
  for (auto& [guid, initial] : LISTED) {
    auto* v = world.content().CreateAsset<SaveableRuntimeIntVariable>(guid);
    v->SetGuid(guid);
    v->SetInitialValue(initial);
    list->Saveables().push_back(v);
    variables.push_back(v);
  }
  engine::SceneObject::Create("Save Manager")->AddComponent<SaveManager>()->SetList(list);
  world.Step();
  for (size_t i = 0; i < variables.size(); ++i) {
    const auto& [guid, initial] = LISTED[i];
    const int32_t want = Restored(read, guid, initial);
    if (variables[i]->RuntimeValue() != want)
      throw Failure{std::string("the variable ") + guid + " was restored as " +
                    std::to_string(variables[i]->RuntimeValue()) + ", not " + std::to_string(want)};
    variables[i]->Add(1);
    written.Set(guid, variables[i]->RuntimeValue());
  }
  world.SendApplicationQuit();
}

}  // namespace

void RunKitSave(const fs::path& dataDir, const std::string& input) {
  using Stackyard::Save::SaveManager;
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  const fs::path file = dataDir / SaveManager::FILE_NAME;
  WriteFile(file, input);
  std::optional<SaveData> read;
  std::vector<std::string> problems;
  try {
    read = SaveData::FromJson(input, problems);
  } catch (const SaveFileError&) {
  }
  const bool expectKept = !read || !problems.empty();
  OrderedSaves written;  // the listed variables in list order, then the file's other entries

  engine::Application::SetPersistentDataPath(dataDir.string());
  PlayKitSave(read, written);
  if (read)
    for (const auto& [key, value] : read->saves.entries())
      if (!written.Contains(key)) written.Set(key, value);

  std::vector<std::string> backProblems;
  SaveData back;
  try {
    back = SaveData::FromJson(ReadFile(file), backProblems);
  } catch (const SaveFileError& e) {
    throw Failure{std::string("the file written at the quit cannot be read: ") + e.what()};
  }
  if (!backProblems.empty())
    throw Failure{"the file written at the quit holds what cannot be used: " + backProblems[0]};
  if (back.saves.entries() != written.entries())
    throw Failure{
        "the file written at the quit does not hold the input's entries and the "
        "variables' values in order"};
  int kept = 0;
  for (auto& e : fs::directory_iterator(dataDir)) {
    const std::string name = e.path().filename().string();
    if (name.ends_with(".writing")) throw Failure{"a temporary file stayed: " + name};
    if (name.starts_with("gamedata.json.unreadable")) {
      ++kept;
      if (ReadFile(e.path()) != input) throw Failure{name + " is not the input as it was"};
    }
  }
  if (expectKept && kept != 1)
    throw Failure{"a save that was not used as it stands was not kept aside once (" +
                  std::to_string(kept) + " copies)"};
  if (!expectKept && kept != 0) throw Failure{"a save used as it stands was kept aside"};
}

// ---- the kit's content -----------------------------------------------------------------------

namespace {

long g_kitRefused = 0;  // inputs refused with a content error
long g_kitThrough = 0;  // inputs the bot played through an excursion

// Every entrance's level built and removed in a world of the showcase, as walking in and out
// would do, for level-generation content the bot may never reach.
void BuildEveryLevel(const ContentFolder& folder) {
  engine::LogCapture quiet;
  engine::World world(WorldOn(folder));
  try {
    world.LoadScene(bricktown::KIT_DEMO_SCENE);
  } catch (const engine::ContentError& e) {
    CheckNamed(e.what());
    return;
  }
  world.Step();
  using Stackyard::LevelGeneration::LevelGenerationTrigger;
  for (LevelGenerationTrigger* entrance : world.FindAll<LevelGenerationTrigger>()) {
    auto* generator = entrance->_levelGenerator.Get();
    auto* start = entrance->_levelStartingPoint.Get();
    if (!generator || !start) continue;
    generator->Generate(entrance->_level, entrance->_difficulty, entrance->_tileLength,
                        start->position(), entrance->_backPortalSpawnPoint,
                        &entrance->sceneObject());
    for (int i = 0; i < 3; ++i) world.Step();
    generator->DestroyLevel();
    world.Step();
  }
  if (!world.content().firstError().empty()) CheckNamed(world.content().firstError());
  world.SendApplicationQuit();
}

}  // namespace

long KitContentRefused() {
  return g_kitRefused;
}

long KitContentPlayedThrough() {
  return g_kitThrough;
}

void RunKitContent(const ContentFolder& folder, const fs::path& dataDir, const fs::path& file,
                   const std::string& input) {
  SwappedFile swapped(folder.root / file, input);
  fs::remove_all(dataDir);
  bricktown::ParseResult parsed =
      bricktown::ParseOptions({"--headless", "--scene", bricktown::KIT_DEMO_SCENE, "--seed", "1",
                               "--bot", "--until-excursions", "1", "--max-frames", "4000",
                               "--content", folder.root.string(), "--data-dir", dataDir.string()});
  if (!parsed.error.empty()) throw Failure{"the showcase's flags are refused: " + parsed.error};
  std::ostringstream out, err;
  int status = 0;
  {
    engine::LogCapture quiet;
    status = bricktown::RunHeadless(parsed.options, out, err);
  }
  // 0: played through; 3: the bot could not play this content through, which is no fault.
  if (status == 0) {
    ++g_kitThrough;
  } else if (status == 1) {
    CheckNamed(err.str());
    ++g_kitRefused;
  } else if (status != 0 && status != 3) {
    throw Failure{"the showcase ended with status " + std::to_string(status) + ": " + err.str()};
  }
  if (file.generic_string().starts_with("kit_demo/level/")) BuildEveryLevel(folder);
}

}  // namespace fuzz
