#include "apps/bricktown/run.h"

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "apps/bricktown/bench.h"
#include "apps/bricktown/game_setup.h"
#include "engine/core/log.h"
#include "engine/platform/desktop_window.h"
#include "engine/platform/headless_graphics.h"
#include "engine/render/render_system.h"
#include "game/bot/autoplay_bot.h"
#include "game/flow/load_scene.h"

namespace bricktown {

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
  Prepare(options);
  if (options.bench) return RunBench(options, out, err);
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
    if (!LoadFirstScene(world, run, err)) return 1;
    if (!ContentFailure(world).empty()) {
      err << "bricktown: cannot start: " << ContentFailure(world) << "\n";
      return 1;
    }
    std::optional<AutoplayBot> bot;
    if (run.bot != BotKind::None)
      bot.emplace(AutoplayBot::Settings{run.bot == BotKind::Fall ? BotMode::Fall : BotMode::Play, run.untilLevel.value_or(0)});
    // A bot with a goal has a frame budget: not reaching the goal within it fails the run.
    const bool goal = bot && (run.untilLevel || run.bot == BotKind::Fall);
    const int budget = run.maxFrames.value_or(DEFAULT_BOT_FRAME_BUDGET);
    const bool bounded = run.frames || run.seconds || goal;
    bool overBudget = false;
    while (!Done(run, world)) {
      world.Step();
      if (!ContentFailure(world).empty()) {
        // The loading screen puts the message up in the next frame (a picture shows it).
        if (world.FindFirst<LoadScene>()) world.Step();
        break;
      }
      if (bot) {
        bot->Tick(world);
        if (bot->finished()) break;
      }
      if (goal && world.clock().frameCount >= static_cast<uint64_t>(budget)) {
        overBudget = true;
        break;
      }
      if (!bounded && world.clock().frameCount % 600 == 0) engine::Log::Info("running; stop with Ctrl+C");
    }
    const bool contentFailed = !ContentFailure(world).empty();
    if (contentFailed) {
      err << "bricktown: cannot go on: " << ContentFailure(world) << "\n";
      status = 1;
    } else if (goal && !bot->finished()) {
      // Stopped early (by --frames, --seconds or a quit) or out of budget: the goal was missed.
      SaveData100 now = SavedProgress(world);
      err << "bricktown: "
          << (run.bot == BotKind::Fall ? std::string("the fall scenario (fall, retry, level again) did not finish")
                                       : "level " + std::to_string(*run.untilLevel) + " was not reached")
          << " within " << world.clock().frameCount << " frames"
          << (overBudget ? " (the frame budget, --max-frames)" : "") << "; level " << now.level
          << " stands, the bot was at \"" << bot->goal() << "\"\n";
      status = 3;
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
  if (ReportFailedSaves(err) && status == 0) status = SAVE_FAILED;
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
  int status = 0;
  {
    engine::World world(MakeSettings(options));
    world.input().SetScreenSize(window.framebufferSize());
    engine::RenderSystem::Of(world);
    if (!LoadFirstScene(world, options, err)) return 1;
    auto previous = std::chrono::steady_clock::now();
    bool contentFailed = false;
    while (!Done(options, world)) {
      window.PollEvents(world);
      auto now = std::chrono::steady_clock::now();
      float elapsed = std::chrono::duration<float>(now - previous).count();
      previous = now;
      world.Step(elapsed);  // the renderer draws the frame in its render step
      window.Present(world.clock().targetFrameRate);
      if (!contentFailed && !ContentFailure(world).empty()) {
        contentFailed = true;
        err << "bricktown: cannot go on: " << ContentFailure(world) << "\n";
        // The loading screen shows the message until the window is closed; a game already
        // under way stops at once.
        if (!world.FindFirst<LoadScene>()) break;
      }
    }
    world.SendApplicationQuit();
    world.FlushDestroyed();
    Summary(world, out);
    if (contentFailed) status = 1;
  }
  if (ReportFailedSaves(err) && status == 0) status = SAVE_FAILED;
  return status;
}

}  // namespace bricktown
