#include "apps/bricktown/run.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "apps/bricktown/bench.h"
#include "apps/bricktown/game_setup.h"
#include "apps/bricktown/kit_bot.h"
#include "apps/bricktown/replay.h"
#include "engine/core/log.h"
#include "engine/platform/desktop_window.h"
#include "engine/platform/headless_graphics.h"
#include "engine/render/render_system.h"
#include "game/bot/autoplay_bot.h"
#include "game/flow/load_scene.h"
#include "game/flow/content_check.h"

namespace bricktown {

bool WriteScreenshot(engine::World& world, const Options& run, std::ostream& out, std::ostream& err) {
  engine::Image shot = engine::RenderSystem::Of(world).Capture(run.width, run.height);
  std::string error;
  if (shot.empty() || !engine::WritePng(run.screenshot, shot, &error)) {
    err << "bricktown: the screenshot was not written: " << (error.empty() ? "nothing was drawn" : error) << "\n";
    return false;
  }
  out << "screenshot=" << run.screenshot << " size=" << run.width << "x" << run.height
      << " draw_calls=" << engine::RenderSystem::Of(world).stats().drawCalls << "\n";
  return true;
}

namespace {

// The kit showcase: its own bot and its own summary line.
int RunKitDemo(engine::World& world, const Options& run, RunRecorder& recorder, std::ostream& out, std::ostream& err) {
  DigestLines digest(run);
  KitDemoWatch watch;
  std::optional<KitBot> bot;
  if (run.bot == BotKind::Play) bot.emplace(run.untilUnlocks.value_or(0), run.untilExcursions.value_or(0));
  const bool goal = bot && (run.untilUnlocks || run.untilExcursions);
  const int budget = run.maxFrames.value_or(DEFAULT_BOT_FRAME_BUDGET);
  const bool bounded = run.frames || run.seconds || goal;
  bool overBudget = false;
  int status = 0;
  while (!Done(run, world)) {
    recorder.BeforeStep(world, world.settings().fixedFrameTime);
    world.Step();
    digest.AfterStep(world, out);
    if (!ContentFailure(world).empty()) break;
    watch.Attach(world);  // after the first frame: the scene is built
    watch.Observe(world);
    if (bot) {
      std::string before = bot->goal();
      bot->Tick(world, watch);
      // What the bot does when, for logs and for scripts that draw a moment of play.
      if (bot->goal() != before)
        engine::Log::Info("kit bot: \"" + bot->goal() + "\" from frame " + std::to_string(world.clock().frameCount));
      if (bot->finished() || !bot->failure().empty()) break;
    }
    if (goal && world.clock().frameCount >= static_cast<uint64_t>(budget)) {
      overBudget = true;
      break;
    }
    if (!bounded && world.clock().frameCount % 600 == 0) engine::Log::Info("running; stop with Ctrl+C");
  }
  if (!ContentFailure(world).empty()) {
    err << "bricktown: cannot go on: " << ContentFailure(world) << "\n";
    status = 1;
  } else if (bot && !bot->failure().empty()) {
    err << "bricktown: the kit bot stopped at frame " << world.clock().frameCount << ": " << bot->failure() << "\n";
    status = 3;
  } else if (goal && !bot->finished()) {
    err << "bricktown: ";
    if (run.untilUnlocks && watch.unlocks() < *run.untilUnlocks)
      err << *run.untilUnlocks << " unlock" << (*run.untilUnlocks == 1 ? " was" : "s were") << " not reached";
    else
      err << *run.untilExcursions << " excursion" << (*run.untilExcursions == 1 ? " was" : "s were")
          << " not completed";
    err << " within " << world.clock().frameCount << " frames"
        << (overBudget ? " (the frame budget, --max-frames)" : "") << "; " << watch.unlocks() << " unlock"
        << (watch.unlocks() == 1 ? "" : "s") << " and " << watch.excursions() << " excursion"
        << (watch.excursions() == 1 ? "" : "s") << " happened, money is " << watch.Money(world)
        << ", the bot was at \"" << bot->goal() << "\"\n";
    status = 3;
  }
  if (!run.screenshot.empty() && !WriteScreenshot(world, run, out, err)) status = 1;
  digest.End(world, out);
  world.SendApplicationQuit();
  world.FlushDestroyed();
  watch.Summary(world, out);
  if (!recorder.Finish(out, err) && status == 0) status = 1;
  if (ReportFailedSaves(err) && status == 0) status = SAVE_FAILED;
  return status;
}

}  // namespace

int RunHeadless(const Options& options, std::ostream& out, std::ostream& err) {
  if (!options.replay.empty()) return RunReplay(options, out, err);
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
    RunRecorder recorder;
    recorder.Start(world, run);  // before the scene: its load may draw random numbers
    DigestLines digest(run);
    engine::RenderSystem::Of(world).autoRender = false;  // drawn once, at the end, when asked
    if (!LoadFirstScene(world, run, err)) return 1;
    if (!ContentFailure(world).empty()) {
      err << "bricktown: cannot start: " << ContentFailure(world) << "\n";
      return 1;
    }
    if (run.scene == KIT_DEMO_SCENE) return RunKitDemo(world, run, recorder, out, err);
    std::optional<AutoplayBot> bot;
    if (run.bot != BotKind::None)
      bot.emplace(AutoplayBot::Settings{run.bot == BotKind::Fall ? BotMode::Fall : BotMode::Play, run.untilLevel.value_or(0)});
    // A bot with a goal has a frame budget: not reaching the goal within it fails the run.
    const bool goal = bot && (run.untilLevel || run.bot == BotKind::Fall);
    const int budget = run.maxFrames.value_or(DEFAULT_BOT_FRAME_BUDGET);
    const bool bounded = run.frames || run.seconds || goal;
    bool overBudget = false;
    while (!Done(run, world)) {
      recorder.BeforeStep(world, world.settings().fixedFrameTime);
      world.Step();
      digest.AfterStep(world, out);
      if (!ContentFailure(world).empty()) {
        // The loading screen puts the message up in the next frame (a picture shows it).
        if (world.FindFirst<LoadScene>()) {
          recorder.BeforeStep(world, world.settings().fixedFrameTime);
          world.Step();
        }
        break;
      }
      if (bot) {
        std::string before = bot->goal();
        bot->Tick(world);
        // What the bot does when, for logs and for scripts that draw a moment of play.
        if (bot->goal() != before)
          engine::Log::Info("bot: \"" + bot->goal() + "\" from frame " + std::to_string(world.clock().frameCount));
        if (bot->finished() || bot->stuck()) break;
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
    if (bot && bot->stuck() && !goal) {
      err << "bricktown: the bot gave up, " << bot->goal() << "\n";
      status = 3;
    }
    if (!run.screenshot.empty() && !WriteScreenshot(world, run, out, err)) status = 1;
    digest.End(world, out);
    world.SendApplicationQuit();
    world.FlushDestroyed();
    Summary(world, out);
    if (!recorder.Finish(out, err) && status == 0) status = 1;
  }
  if (ReportFailedSaves(err) && status == 0) status = SAVE_FAILED;
  return status;
}

int RunContentCheck(const Options& options, std::ostream& out, std::ostream& err) {
  Prepare(options);
  engine::World world(MakeSettings(options));
  if (!std::filesystem::is_directory(world.content().root())) {
    err << "bricktown: there is no content folder at " << world.content().root().string() << "\n";
    return 1;
  }
  ContentReport report = CheckContent(world);
  report.Print(out);
  return report.ok() ? 0 : 1;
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
    RunRecorder recorder;
    recorder.Start(world, options);
    window.onApplicationPause = [&recorder](bool paused) { recorder.ApplicationPaused(paused); };
    engine::RenderSystem::Of(world);
    if (!LoadFirstScene(world, options, err)) return 1;
    KitDemoWatch kitWatch;
    const bool kitDemo = options.scene == KIT_DEMO_SCENE;
    auto previous = std::chrono::steady_clock::now();
    bool contentFailed = false;
    while (!Done(options, world)) {
      if (kitDemo) {
        kitWatch.Attach(world);
        kitWatch.Observe(world);
      }
      window.PollEvents(world);
      auto now = std::chrono::steady_clock::now();
      float elapsed = std::chrono::duration<float>(now - previous).count();
      previous = now;
      recorder.BeforeStep(world, elapsed);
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
    if (kitDemo)
      kitWatch.Summary(world, out);
    else
      Summary(world, out);
    window.onApplicationPause = nullptr;
    if (contentFailed) status = 1;
    if (!recorder.Finish(out, err)) status = 1;
  }
  if (ReportFailedSaves(err) && status == 0) status = SAVE_FAILED;
  return status;
}

}  // namespace bricktown
