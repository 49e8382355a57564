#include "apps/bricktown/run.h"

#include <chrono>
#include <csignal>
#include <iomanip>
#include <ostream>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/desktop_window.h"
#include "engine/platform/headless_graphics.h"
#include "engine/render/render_system.h"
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

engine::WorldSettings MakeSettings(const Options& options) {
  engine::WorldSettings settings;
  settings.fixedFrameTime = 1.0f / 60.0f;
  if (!options.contentDir.empty()) settings.contentRoot = options.contentDir;
  if (options.seed) {
    settings.seedRandom = true;
    settings.seed = *options.seed;
  }
  return settings;
}

void Prepare(const Options& options) {
  RegisterTypes();
  engine::Application::SetPersistentDataPath(options.dataDir.empty() ? DefaultDataDir() : options.dataDir);
  engine::Application::ClearQuitRequest();
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
}

bool Done(const Options& options, engine::World& world) {
  if (engine::Application::QuitRequested()) return true;
  if (options.frames && world.clock().frameCount >= static_cast<uint64_t>(*options.frames)) return true;
  if (options.seconds && world.clock().gameTime + 1e-9 >= *options.seconds) return true;
  return false;
}

void Summary(engine::World& world, std::ostream& out) {
  out << "scene=" << world.activeScene().name() << " objects=" << CountObjects(world)
      << " frames=" << world.clock().frameCount << " time=" << std::fixed << std::setprecision(2)
      << world.clock().gameTime << "\n";
}

}  // namespace

void RegisterTypes() { RegisterGameTypes(); }

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
  Prepare(options);
  // A picture needs GL; a plain headless run never touches it.
  engine::HeadlessGraphics graphics;
  if (!options.screenshot.empty() && !graphics.Start()) {
    err << "bricktown: cannot take a screenshot: " << graphics.error() << "\n";
    return 1;
  }
  Options run = options;
  if (!run.screenshot.empty() && !run.frames && !run.seconds) run.frames = 1;

  int status = 0;
  {
    engine::World world(MakeSettings(run));
    world.input().SetScreenSize({static_cast<float>(run.width), static_cast<float>(run.height)});
    engine::RenderSystem::Of(world).autoRender = false;  // drawn once, at the end, when asked
    try {
      world.LoadScene(run.scene);
    } catch (const engine::ContentError& e) {
      err << "bricktown: cannot start: " << e.what() << "\n";
      return 1;
    }
    const bool bounded = run.frames || run.seconds;
    while (!Done(run, world)) {
      world.Step();
      if (!bounded && world.clock().frameCount % 600 == 0) engine::Log::Info("running; stop with Ctrl+C");
    }
    if (!run.screenshot.empty()) {
      engine::Image shot = engine::RenderSystem::Of(world).Capture(run.width, run.height);
      std::string error;
      if (shot.empty() || !engine::WritePng(run.screenshot, shot, &error)) {
        err << "bricktown: the screenshot was not written: " << (error.empty() ? "nothing was drawn" : error) << "\n";
        status = 1;
      } else {
        out << "screenshot=" << run.screenshot << " size=" << run.width << "x" << run.height << "\n";
      }
    }
    world.SendApplicationQuit();
    world.FlushDestroyed();
    Summary(world, out);
  }
  return status;
}

int RunWindowed(const Options& options, std::ostream& out, std::ostream& err) {
  Prepare(options);
  engine::DesktopWindow window;
  engine::WindowSettings ws;
  ws.width = options.width;
  ws.height = options.height;
  if (!window.Open(ws)) {
    err << "bricktown: " << window.error() << "\n";
    return 1;
  }
  {
    engine::World world(MakeSettings(options));
    world.input().SetScreenSize(window.framebufferSize());
    engine::RenderSystem::Of(world);
    try {
      world.LoadScene(options.scene);
    } catch (const engine::ContentError& e) {
      err << "bricktown: cannot start: " << e.what() << "\n";
      return 1;
    }
    auto previous = std::chrono::steady_clock::now();
    while (!Done(options, world)) {
      window.PollEvents(world);
      auto now = std::chrono::steady_clock::now();
      float elapsed = std::chrono::duration<float>(now - previous).count();
      previous = now;
      world.Step(elapsed);  // the renderer draws the frame in its render step
      window.Present(world.clock().targetFrameRate);
    }
    world.SendApplicationQuit();
    world.FlushDestroyed();
    Summary(world, out);
  }
  return 0;
}

}  // namespace bricktown
