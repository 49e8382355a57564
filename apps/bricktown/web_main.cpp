// bricktown in a web page: the same game as in the desktop window, its frames driven by the
// browser. Settings come from the page address's query (?seed=3&scene=Main); saves go to the
// browser's storage. The page (index.html) shows its loading progress until the game reports
// that it started, and any message the game reports in place of the game. Reports to the page:
// "started" once the first scene is loaded, "first-frame" once it is drawn, "error" with the
// reason the game cannot run.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/bricktown/game_setup.h"
#include "apps/bricktown/options.h"
#include "apps/bricktown/replay.h"
#include "engine/core/state_digest.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"  // the player's mover holds its capsule by reference
#include "engine/platform/web_platform.h"
#include "engine/render/render_system.h"
#include "engine/storage/json_file_store.h"
#include "game/player/player.h"

namespace {

// The frames whose digest parts the page's tests can ask for (a frame's parts take some KB).
constexpr size_t MAX_KEPT_PARTS = 1200;

// The page's save folder, backed by the browser's storage (IndexedDB).
constexpr const char* SAVE_FOLDER = "/save";

struct WebGame {
  bricktown::Options options;
  engine::WebPlatform platform;
  std::unique_ptr<engine::World> world;
  // Every visit is recorded (a few bytes a frame); the page's button downloads it.
  bricktown::RunRecorder recorder;
  std::vector<uint64_t> digests;  // one per frame once the page's tests ask for them
  std::vector<std::vector<engine::StatePart>> parts;  // the same, per component (the first frames)
  bool keepDigests = false;
  uint64_t digestsFrom = 0;  // the frame of digests[0]
  bool stopped = false;
};
WebGame* g_game = nullptr;

// JavaScript inside: kept as written
// clang-format off
EM_JS(char*, PageQuery, (), {
  var q = (typeof location !== "undefined" && location.search) ? location.search : "";
  var size = lengthBytesUTF8(q) + 1;
  var out = _malloc(size);
  stringToUTF8(q, out, size);
  return out;
});
// clang-format on

void ReportToPage(const char* kind, const std::string& text) {
  // JavaScript inside: kept as written
  // clang-format off
  EM_ASM(
      {
        var kind = UTF8ToString($0);
        var text = UTF8ToString($1);
        if (kind === 'error') console.error('bricktown: ' + text);
        else console.info('bricktown: ' + text);
        if (typeof Module['onGameReport'] === 'function') Module['onGameReport'](kind, text);
      },
      kind, text.c_str());
  // clang-format on
}

// "Loading, Main, …": the scenes in the content's scenes folder, sorted.
std::string SceneNames(engine::World& world) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(world.content().Resolve("scenes"), error)) {
    std::string file = entry.path().filename().string();
    const std::string suffix = ".scene.json";
    if (file.size() > suffix.size() &&
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
      names.push_back(file.substr(0, file.size() - suffix.size()));
  }
  std::sort(names.begin(), names.end());
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text.empty() ? "none" : text;
}

void StartGame() {
  WebGame& g = *g_game;
  g.world = std::make_unique<engine::World>(bricktown::MakeSettings(g.options));
  g.platform.Attach(g.world.get());
  g.platform.PollEvents();
  g.recorder.Start(*g.world, g.options);
  g.platform.onApplicationPause = [](bool paused) { g_game->recorder.ApplicationPaused(paused); };
  engine::RenderSystem::Of(*g.world);
  // A scene the game does not have can only have come from the address (the default exists).
  if (!std::filesystem::exists(
          g.world->content().Resolve("scenes/" + g.options.scene + ".scene.json"))) {
    ReportToPage("error",
                 "the page address's setting \"scene\" names a scene the game does not have, \"" +
                     g.options.scene + "\"; it has " + SceneNames(*g.world));
    return;
  }
  std::ostringstream err;
  if (!bricktown::LoadFirstScene(*g.world, g.options, err)) {
    ReportToPage("error", err.str());
    return;
  }
  ReportToPage("started", "the game runs (scene " + g.options.scene + ")");
  engine::WebPlatform::RunFrames([](float elapsed) {
    if (g_game->stopped) return;
    g_game->platform.PollEvents();
    g_game->recorder.BeforeStep(*g_game->world, elapsed);
    g_game->world->Step(elapsed);  // the renderer draws the frame in its render step
    if (g_game->keepDigests) {
      g_game->digests.push_back(engine::StateDigest(*g_game->world));
      if (g_game->parts.size() < MAX_KEPT_PARTS)
        g_game->parts.push_back(engine::StateDigestParts(*g_game->world));
    }
    static bool first = true;
    if (first) {
      first = false;
      ReportToPage("first-frame", "the first frame is drawn");
    }
    // Bad content met on the way (the main scene, a level): the page shows the message in
    // place of a half-built game.
    if (const std::string& failure = bricktown::ContentFailure(*g_game->world); !failure.empty()) {
      g_game->stopped = true;
      ReportToPage("error", "cannot go on: " + failure);
    }
  });
}

}  // namespace

// The game's state as JSON, for the page's tests: {"scene": …, "player": [x, y, z] or null,
// "level": …, "coins": …, "frames": …}. The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bricktown_state() {
  static std::string text;
  if (!g_game || !g_game->world) return "null";
  engine::World& world = *g_game->world;
  SaveData100 progress = bricktown::SavedProgress(world);
  std::ostringstream out;
  out << "{\"scene\":\"" << world.activeScene().name() << "\",\"player\":";
  if (Player* player = world.FindFirst<Player>()) {
    engine::Vector3 p = player->transform().position();
    out << "[" << p.x << "," << p.y << "," << p.z << "]";
  } else {
    out << "null";
  }
  out << ",\"level\":" << progress.level << ",\"coins\":" << progress.coins
      << ",\"frames\":" << world.clock().frameCount << "}";
  text = out.str();
  return text.c_str();
}

// The visit's recording so far, for the page's download button (bricktown.recording, played
// back with bricktown --replay): bricktown_recording makes it and returns where its bytes are,
// bricktown_recording_size how many there are. They stay valid until the next call.
std::string g_recording;
extern "C" EMSCRIPTEN_KEEPALIVE const char* bricktown_recording() {
  g_recording = g_game && g_game->world ? g_game->recorder.Encode() : std::string();
  return g_recording.data();
}
extern "C" EMSCRIPTEN_KEEPALIVE int bricktown_recording_size() {
  return static_cast<int>(g_recording.size());
}

// The state digest of the frame that last ran (16 hex digits), for comparing the page with a
// native replay of its recording.
extern "C" EMSCRIPTEN_KEEPALIVE const char* bricktown_state_digest() {
  static std::string text;
  if (!g_game || !g_game->world) return "";
  text = engine::Hex64(engine::StateDigest(*g_game->world));
  return text.c_str();
}

// From now on the state digest of every frame is kept (a test compares them with a native
// replay's --digest-every 1); bricktown_frame_digests gives "<frame> <hex>" lines of them.
extern "C" EMSCRIPTEN_KEEPALIVE void bricktown_keep_digests() {
  if (!g_game || !g_game->world || g_game->keepDigests) return;
  g_game->keepDigests = true;
  g_game->digests.clear();
  g_game->parts.clear();
  g_game->digestsFrom = g_game->world->clock().frameCount + 1;
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* bricktown_frame_digests() {
  static std::string text;
  text.clear();
  if (!g_game) return "";
  for (size_t i = 0; i < g_game->digests.size(); ++i)
    text +=
        std::to_string(g_game->digestsFrom + i) + " " + engine::Hex64(g_game->digests[i]) + "\n";
  return text.c_str();
}

// The parts of a frame's digest as "<hex> <type> <where>" lines (one of the first kept frames).
extern "C" EMSCRIPTEN_KEEPALIVE const char* bricktown_frame_parts(int frame) {
  static std::string text;
  text.clear();
  if (!g_game || frame < 0 || static_cast<uint64_t>(frame) < g_game->digestsFrom) return "";
  size_t i = static_cast<size_t>(static_cast<uint64_t>(frame) - g_game->digestsFrom);
  if (i >= g_game->parts.size()) return "";
  for (const engine::StatePart& p : g_game->parts[i])
    text += engine::Hex64(p.hash) + " " + (p.type.empty() ? "-" : p.type) + " " + p.where + "\n";
  return text.c_str();
}

int main() {
  char* query = PageQuery();
  bricktown::ParseResult parsed = bricktown::ParseQuery(query);
  std::free(query);
  if (!parsed.error.empty()) {
    ReportToPage("error", parsed.error);
    return 0;
  }
  g_game = new WebGame();  // lives as long as the page
  g_game->options = parsed.options;
  g_game->options.dataDir = SAVE_FOLDER;
  g_game->options.record = "bricktown.recording";  // the name the download gets
  bricktown::Prepare(g_game->options);
  if (!g_game->platform.Open({})) {
    ReportToPage("error", g_game->platform.error());
    return 0;
  }
  // Every save written (a level done, a pause, the page closing) goes to the browser's storage.
  engine::JsonFileStore::SetWrittenHook(
      [](const std::filesystem::path&) { engine::WebPlatform::SavePersistentFolder(); });
  engine::WebPlatform::MountPersistentFolder(SAVE_FOLDER, [](bool) { StartGame(); });
  return 0;
}
