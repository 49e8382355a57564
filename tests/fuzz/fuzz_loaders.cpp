// Seeded mutation fuzzing of the loaders the player's files, the content and recordings go through:
//
//   fuzz_loaders save    [--runs N] [--seconds S] [--seed N] [--out DIR]
//   fuzz_loaders content [--runs N] [--seconds S] [--seed N] [--out DIR]
//   fuzz_loaders recording [--runs N] [--seconds S] [--seed N] [--out DIR]
//   fuzz_loaders kit-save    [--runs N] [--seconds S] [--seed N] [--out DIR]
//   fuzz_loaders kit-content [--runs N] [--seconds S] [--seed N] [--out DIR]
//
// "save" mutates save files (the seeds in tests/fuzz/seeds/save) and opens each with the save
// game as a start of the game does, then quits: nothing may crash or throw, the record must be
// within its bounds, the file written at the quit must read back as that record, no temporary
// file may stay, and an unusable file must have been kept aside.
// "content" mutates one shipped content file at a time in a copy of the content folder and
// starts the game's main scene from it for a few frames: every failure must be a content error
// naming a file, never a crash, an exception of another kind or a hang.
// "recording" mutates the kept recordings (tests/replays, and tests/fuzz/seeds/recording whose
// runs started from saves; about a third of the mutants change only a start file) and reads
// each as it is and with its checksum set right: every read gives a recording or a
// RecordingError, and the saves a recording starts from are opened as a replay's start opens
// them, under the checks of "save" and "kit-save".
// "kit-save" and "kit-content" do the same for the kit's save file (seeds in
// tests/fuzz/seeds/kit-save) and for the kit's content (its data assets and templates, and the
// showcase's scene), which the showcase's bot then plays (fuzz_targets.h says what is checked).
// First every kept input of tests/fuzz/regressions/<target> is replayed. Before each run the
// input is written to DIR/current-input; after a crash or hang (an iteration over 20 s ends the
// process) it is the input that did it: keep it in regressions/<target> once fixed.
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/bricktown/game_setup.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/recording.h"
#include "engine/core/world.h"
#include "engine/storage/json_file_store.h"
#include "game/shared/save_game_manager.h"
#include "kit/save/save_manager.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/fuzz/mutator.h"

namespace fs = std::filesystem;

using fuzz::CheckNamed;
using fuzz::ContentFolder;
using fuzz::Failure;
using fuzz::FilesUnder;
using fuzz::ReadFile;
using fuzz::WorldOn;
using fuzz::WriteFile;

namespace {

void RunSave(const fs::path& dataDir, const std::string& input);

// ---- recordings -------------------------------------------------------------------------------

// The recording with one of its start files mutated as a save file, its header and checksum
// right, so that the mutant reaches the readers a replay's start uses; its frames are left out.
// Byte mutations instead when it has no start files or cannot hold the mutant.
std::string MutateStartFile(fuzz::Mutator& mutator, const std::string& bytes) {
  try {
    engine::Recording r = engine::DecodeRecording(bytes);
    if (!r.header.startFiles.empty()) {
      std::string& text = r.header.startFiles[mutator.Below(r.header.startFiles.size())].second;
      text = mutator.Mutate(text);
      return engine::Recorder().Encode(r.header);
    }
  } catch (const std::exception&) {
    // Not a recording, or a start file that is not UTF-8 text, which no recording holds.
  }
  return mutator.Mutate(bytes);
}

long g_startSaves = 0;  // saves of recordings that read, opened as a replay's start would

// A mutated recording is read twice: as it is (its checksum then refuses nearly all) and with
// its checksum set right, so the header and frame readers see the damage. Each read must give
// a recording or a RecordingError, nothing else (a crash, another exception, a hang). The saves
// of a recording that reads are what its replay starts from: each is opened as a start opens it.
void RunRecording(const fs::path& dataDir, const std::string& input) {
  std::string resealed = input;
  if (resealed.size() >= 8) {
    const size_t end = resealed.size() - 8;
    uint64_t sum = engine::Fnv1a64(resealed.data(), end);
    for (size_t i = 0; i < 8; ++i) resealed[end + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
  }
  for (const std::string* bytes : {&input, static_cast<const std::string*>(&resealed)}) {
    try {
      engine::Recording r = engine::DecodeRecording(*bytes);
      if (r.frameCount() > 0xffffffffull)
        throw Failure{"a recording of more frames than one may hold was read"};
      for (const auto& [name, text] : r.header.startFiles) {
        if (name == SaveGameManager::FILE_NAME) RunSave(dataDir, text), ++g_startSaves;
        if (name == Stackyard::Save::SaveManager::FILE_NAME)
          fuzz::RunKitSave(dataDir, text), ++g_startSaves;
      }
    } catch (const engine::RecordingError&) {
    }
  }
}

// ---- save files -------------------------------------------------------------------------------

void RunSave(const fs::path& dataDir, const std::string& input) {
  fs::remove_all(dataDir);
  fs::create_directories(dataDir);
  WriteFile(dataDir / SaveGameManager::FILE_NAME, input);
  // What the start must do with it: a file that is no usable store, or whose record is not
  // usable as it stands, is kept aside.
  bool expectKept = true;
  if (auto entries = engine::JsonFileStore::ReadEntries(dataDir / SaveGameManager::FILE_NAME)) {
    auto it = entries->find("SaveData100");
    std::vector<std::string> p;
    if (it != entries->end()) ReadSaveData100(*it, p);
    expectKept = !p.empty();
  }
  engine::Application::SetPersistentDataPath(dataDir.string());
  SaveData100 live;
  {
    engine::LogCapture quiet;
    engine::World world;
    auto* save = engine::SceneObject::Create("SaveGame")->AddComponent<SaveGameManager>();
    live = save->saveData;
    if (live.level < 1 || live.level > SaveData100::MAX_LEVEL ||
        live.coins < SaveData100::MIN_COINS || live.coins > SaveData100::MAX_COINS)
      throw Failure{"the record read is out of its bounds"};
    save->AddCoins(1);
    live = save->saveData;
    world.SendApplicationQuit();
  }
  std::string problem;
  auto entries = engine::JsonFileStore::ReadEntries(dataDir / SaveGameManager::FILE_NAME, &problem);
  if (!entries) throw Failure{"the file written at the quit cannot be read: " + problem};
  std::vector<std::string> problems;
  SaveData100 back = ReadSaveData100(entries->at("SaveData100"), problems);
  if (!problems.empty() || back.level != live.level || back.coins != live.coins)
    throw Failure{"the file written at the quit does not hold the record"};
  for (auto& e : fs::directory_iterator(dataDir)) {
    std::string name = e.path().filename().string();
    if (name.ends_with(".writing")) throw Failure{"a temporary file stayed: " + name};
  }
  // An input that was not used as it stands must still be there, kept aside.
  bool kept = false;
  for (auto& e : fs::directory_iterator(dataDir))
    kept |= e.path().filename().string().starts_with("savegame.json.unreadable");
  if (expectKept && !kept)
    throw Failure{"a save that was not used as it stands was not kept aside"};
}

// ---- content ----------------------------------------------------------------------------------

long g_refused = 0;  // inputs refused with a content error (the others played their frames)

void RunContent(const ContentFolder& folder, const fs::path& dataDir, const fs::path& file,
                const std::string& input, int frames) {
  fuzz::SwappedFile swapped(folder.root / file, input);
  fs::remove_all(dataDir);
  engine::Application::SetPersistentDataPath(dataDir.string());
  engine::LogCapture quiet;
  engine::World world(WorldOn(folder));
  try {
    world.LoadScene("Main");
  } catch (const engine::ContentError& e) {
    CheckNamed(e.what());
    ++g_refused;
    return;
  }
  for (int i = 0; i < frames && world.content().firstError().empty(); ++i) world.Step();
  const std::string& error = world.content().firstError();
  if (!error.empty()) CheckNamed(error);
  if (!error.empty()) ++g_refused;
  world.SendApplicationQuit();
}

// ---- the driver -------------------------------------------------------------------------------

fs::path g_current;
extern "C" void OnHang(int) {
  const char text[] =
      "fuzz_loaders: an input runs for more than 20 s (a hang); it is in current-input\n";
  ssize_t ignored = write(2, text, sizeof text - 1);
  (void)ignored;
  std::_Exit(3);
}

int Usage() {
  std::cerr << "usage: fuzz_loaders save|content|recording|kit-save|kit-content [--runs N] "
               "[--seconds S] [--seed N] [--out DIR]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string target = argv[1];
  const bool contentTarget = target == "content" || target == "kit-content";
  if (target != "save" && target != "recording" && target != "kit-save" && !contentTarget)
    return Usage();
  long runs = 200;
  double seconds = 0;
  uint64_t seed = 1;
  fs::path out =
      fs::temp_directory_path() / ("bricktown-fuzz-" + target + "-" + std::to_string(getpid()));
  for (int i = 2; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--runs")
      runs = std::stol(value);
    else if (flag == "--seconds")
      seconds = std::stod(value), runs = -1;
    else if (flag == "--seed")
      seed = std::stoull(value);
    else if (flag == "--out")
      out = value;
    else
      return Usage();
  }
  bricktown::RegisterTypes();
  fs::create_directories(out);
  g_current = out / "current-input";
  std::signal(SIGALRM, OnHang);
  const fs::path source = FUZZ_SOURCE_DIR;
  const fs::path dataDir = out / "data";

  std::vector<std::pair<fs::path, std::string>> seeds;  // (content file or empty, text)
  ContentFolder folder;
  if (target == "save" || target == "kit-save") {
    for (auto& f : FilesUnder(source / "seeds" / target, ".json"))
      seeds.push_back({{}, ReadFile(f)});
  } else if (target == "recording") {
    // The kept replays, and recordings whose runs started from saves.
    for (const fs::path& dir : {fs::path(FUZZ_REPLAYS_DIR), source / "seeds" / "recording"})
      for (auto& f : FilesUnder(dir, ".recording")) seeds.push_back({{}, ReadFile(f)});
  } else {
    // The kit's content: its folder and the showcase's scene.
    folder = fuzz::CopyContent(
        FUZZ_CONTENT_DIR, out / "content",
        target == "kit-content" ? std::vector<std::string>{"kit_demo/", "scenes/KitDemo.scene.json"}
                                : std::vector<std::string>{});
    for (auto& f : folder.files) seeds.push_back({f, ReadFile(folder.root / f)});
  }
  if (seeds.empty()) {
    std::cerr << "fuzz_loaders: no seeds found\n";
    return 2;
  }
  auto runOne = [&](const fs::path& file, const std::string& input) {
    WriteFile(g_current, (file.empty() ? "" : "// " + file.string() + "\n") + input);
    alarm(20);
    try {
      if (target == "save")
        RunSave(dataDir, input);
      else if (target == "recording")
        RunRecording(dataDir, input);
      else if (target == "kit-save")
        fuzz::RunKitSave(dataDir, input);
      else if (target == "kit-content")
        fuzz::RunKitContent(folder, dataDir, file, input);
      else
        RunContent(folder, dataDir, file, input, 5);
    } catch (const Failure& f) {
      alarm(0);
      std::cerr << "fuzz_loaders: " << f.what << "; the input is in " << g_current << "\n";
      return false;
    } catch (const std::exception& e) {
      alarm(0);
      std::cerr << "fuzz_loaders: an exception escaped: " << e.what() << "; the input is in "
                << g_current << "\n";
      return false;
    }
    alarm(0);
    return true;
  };

  // Kept inputs first. A content regression names the file it replaces on its first line.
  long replayed = 0;
  for (auto& f : FilesUnder(source / "regressions" / target, "")) {
    std::string text = ReadFile(f);
    fs::path file;
    if (contentTarget) {
      if (!text.starts_with("// ")) continue;
      size_t end = text.find('\n');
      file = text.substr(3, end - 3);
      text = text.substr(end + 1);
    }
    if (!runOne(file, text)) return 1;
    ++replayed;
  }

  fuzz::Mutator mutator(seed);
  auto start = std::chrono::steady_clock::now();
  long done = 0;
  for (;; ++done) {
    if (runs >= 0 && done >= runs) break;
    if (seconds > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
      break;
    auto& [file, text] = seeds[mutator.Below(seeds.size())];
    const bool startFiles = target == "recording" && mutator.Chance(30);
    if (!runOne(file, startFiles ? MutateStartFile(mutator, text) : mutator.Mutate(text))) return 1;
  }
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::cout << "fuzz_loaders " << target << ": " << replayed << " kept inputs, " << done
            << " runs in " << took << " s (seed " << seed
            << "): 0 crashes, 0 hangs, 0 failed checks";
  if (target == "content") std::cout << "; " << g_refused << " refused with a content error";
  if (target == "recording") std::cout << "; " << g_startSaves << " start saves opened";
  if (target == "kit-content")
    std::cout << "; " << fuzz::KitContentRefused() << " refused with a content error, "
              << fuzz::KitContentPlayedThrough() << " played through an excursion";
  std::cout << "\n";
  fs::remove_all(out);
  return 0;
}
