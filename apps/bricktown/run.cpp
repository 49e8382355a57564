#include "apps/bricktown/run.h"

#include <csignal>
#include <iomanip>
#include <ostream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/animation/animation_controller.h"
#include "engine/camera/impulse.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_animation.h"
#include "foundation/foundation.h"
#include "game/game.h"

namespace bricktown {
namespace {

extern "C" void OnQuitSignal(int) { engine::Application::Quit(); }

size_t CountObjects(engine::World& world) {
  size_t n = 0;
  for (engine::Scene* s : world.liveScenes())
    for (auto& root : s->roots()) root->ForEachInHierarchy([&](engine::SceneObject&) { ++n; });
  return n;
}

}  // namespace

void RegisterTypes() {
  engine::RegisterTweenTypes();
  engine::RegisterCameraTypes();
  engine::RegisterAnimationTypes();
  engine::RegisterPhysicsTypes();
  Kavel::RegisterFoundationTypes();
  RegisterGameTypes();
}

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
  RegisterTypes();
  engine::Application::SetPersistentDataPath(options.dataDir.empty() ? DefaultDataDir() : options.dataDir);
  engine::Application::ClearQuitRequest();
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);

  engine::WorldSettings settings;
  settings.fixedFrameTime = 1.0f / 60.0f;
  if (!options.contentDir.empty()) settings.contentRoot = options.contentDir;
  if (options.seed) {
    settings.seedRandom = true;
    settings.seed = *options.seed;
  }
  engine::World world(settings);
  try {
    world.LoadScene(options.scene);
  } catch (const engine::ContentError& e) {
    err << "bricktown: cannot start: " << e.what() << "\n";
    return 1;
  }

  const bool bounded = options.frames || options.seconds;
  while (!engine::Application::QuitRequested()) {
    if (options.frames && world.clock().frameCount >= static_cast<uint64_t>(*options.frames)) break;
    if (options.seconds && world.clock().gameTime + 1e-9 >= *options.seconds) break;
    world.Step();
    if (!bounded && world.clock().frameCount % 600 == 0) engine::Log::Info("running; stop with Ctrl+C");
  }
  world.SendApplicationQuit();
  world.FlushDestroyed();

  out << "scene=" << world.activeScene().name() << " objects=" << CountObjects(world)
      << " frames=" << world.clock().frameCount << " time=" << std::fixed << std::setprecision(2)
      << world.clock().gameTime << "\n";
  return 0;
}

}  // namespace bricktown
