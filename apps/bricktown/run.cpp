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
#include "game/flow/content_check.h"
#include "game/flow/load_scene.h"

namespace bricktown {

bool WriteScreenshot(engine::World& world, const Options& run, std::ostream& out,
                     std::ostream& err) {
  engine::Image shot = engine::RenderSystem::Of(world).Capture(run.width, run.height);
  std::string error;
  if (shot.empty() || !engine::WritePng(run.screenshot, shot, &error)) {
    err << "bricktown: the screenshot was not written: "
        << (error.empty() ? "nothing was drawn" : error) << "\n";
    return false;
  }
  out << "screenshot=" << run.screenshot << " size=" << run.width << "x" << run.height
      << " draw_calls=" << engine::RenderSystem::Of(world).stats().drawCalls << "\n";
  return true;
}

namespace {

// How long a headless run goes on: a bot with a goal has a frame budget (not reaching the goal
// within it fails the run); a run with no end at all says now and then how to stop it.
class RunLimit {
 public:
  RunLimit(const Options& run, bool goal)
      : goal_(goal),
        budget_(run.maxFrames.value_or(DEFAULT_BOT_FRAME_BUDGET)),
        bounded_(run.frames || run.seconds || goal) {}
  // After each frame: true when the budget is spent and the run stops.
  bool Spent(engine::World& world) {
    if (goal_ && world.clock().frameCount >= static_cast<uint64_t>(budget_)) {
      overBudget_ = true;
      return true;
    }
    if (!bounded_ && world.clock().frameCount % 600 == 0)
      engine::Log::Info("running; stop with Ctrl+C");
    return false;
  }
  // The end of the "not reached within N frames" line.
  const char* why() const { return overBudget_ ? " (the frame budget, --max-frames)" : ""; }

 private:
  bool goal_;
  int budget_;
  bool bounded_;
  bool overBudget_ = false;
};

// One tick of a bot; what it does when goes to the log, for logs and for scripts that draw a
// moment of play.
template <class Bot, class... Watch>
void TickBot(Bot& bot, const char* who, engine::World& world, const Watch&... watch) {
  std::string before = bot.goal();
  bot.Tick(world, watch...);
  if (bot.goal() != before)
    engine::Log::Info(std::string(who) + ": \"" + bot.goal() + "\" from frame " +
                      std::to_string(world.clock().frameCount));
}

// The end every headless run shares: the picture, the digest, the quit, the mode's summary line
// and the recording. Returns the status with what failed here added.
template <class PrintSummary>
int EndRun(engine::World& world, const Options& run, RunRecorder& recorder,
           const DigestLines& digest, int status, std::ostream& out, std::ostream& err,
           PrintSummary summary) {
  if (!run.screenshot.empty() && !WriteScreenshot(world, run, out, err)) status = 1;
  digest.End(world, out);
  world.SendApplicationQuit();
  world.FlushDestroyed();
  summary();
  if (!recorder.Finish(out, err) && status == 0) status = 1;
  return status;
}

// "N unlocks were not reached within …": a showcase goal missed, and how far the run got.
void ReportMissedKitGoal(engine::World& world, const Options& run, const KitDemoWatch& watch,
                         const KitBot& bot, const RunLimit& limit, std::ostream& err) {
  err << "bricktown: ";
  if (run.untilUnlocks && watch.unlocks() < *run.untilUnlocks)
    err << *run.untilUnlocks << " unlock" << (*run.untilUnlocks == 1 ? " was" : "s were")
        << " not reached";
  else
    err << *run.untilExcursions << " excursion" << (*run.untilExcursions == 1 ? " was" : "s were")
        << " not completed";
  err << " within " << world.clock().frameCount << " frames" << limit.why() << "; "
      << watch.unlocks() << " unlock" << (watch.unlocks() == 1 ? "" : "s") << " and "
      << watch.excursions() << " excursion" << (watch.excursions() == 1 ? "" : "s")
      << " happened, money is " << watch.Money(world) << ", the bot was at \"" << bot.goal()
      << "\"\n";
}

// The kit showcase: its own bot and its own summary line. Its saves, like the game's, are
// reported by the caller, once the world is gone.
int RunKitDemo(engine::World& world, const Options& run, RunRecorder& recorder, std::ostream& out,
               std::ostream& err) {
  DigestLines digest(run);
  KitDemoWatch watch;
  std::optional<KitBot> bot;
  if (run.bot == BotKind::Play)
    bot.emplace(run.untilUnlocks.value_or(0), run.untilExcursions.value_or(0));
  const bool goal = bot && (run.untilUnlocks || run.untilExcursions);
  RunLimit limit(run, goal);
  while (!Done(run, world)) {
    recorder.BeforeStep(world, world.settings().fixedFrameTime);
    world.Step();
    digest.AfterStep(world, out);
    if (!ContentFailure(world).empty()) break;
    watch.Attach(world);  // after the first frame: the scene is built
    watch.Observe(world);
    if (bot) {
      TickBot(*bot, "kit bot", world, watch);
      if (bot->finished() || !bot->failure().empty()) break;
    }
    if (limit.Spent(world)) break;
  }
  int status = 0;
  if (!ContentFailure(world).empty()) {
    err << "bricktown: cannot go on: " << ContentFailure(world) << "\n";
    status = 1;
  } else if (bot && !bot->failure().empty()) {
    err << "bricktown: the kit bot stopped at frame " << world.clock().frameCount << ": "
        << bot->failure() << "\n";
    status = 3;
  } else if (goal && !bot->finished()) {
    ReportMissedKitGoal(world, run, watch, *bot, limit, err);
    status = 3;
  }
  return EndRun(world, run, recorder, digest, status, out, err, [&] { watch.Summary(world, out); });
}

// The game, played by the bot or by nobody.
int RunGame(engine::World& world, const Options& run, RunRecorder& recorder, std::ostream& out,
            std::ostream& err) {
  DigestLines digest(run);
  std::optional<AutoplayBot> bot;
  if (run.bot != BotKind::None)
    bot.emplace(AutoplayBot::Settings{run.bot == BotKind::Fall ? BotMode::Fall : BotMode::Play,
                                      run.untilLevel.value_or(0)});
  const bool goal = bot && (run.untilLevel || run.bot == BotKind::Fall);
  RunLimit limit(run, goal);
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
      TickBot(*bot, "bot", world);
      if (bot->finished() || bot->stuck()) break;
    }
    if (limit.Spent(world)) break;
  }
  int status = 0;
  if (!ContentFailure(world).empty()) {
    err << "bricktown: cannot go on: " << ContentFailure(world) << "\n";
    status = 1;
  } else if (goal && !bot->finished()) {
    // Stopped early (by --frames, --seconds or a quit) or out of budget: the goal was missed.
    SaveData100 now = SavedProgress(world);
    err << "bricktown: "
        << (run.bot == BotKind::Fall
                ? std::string("the fall scenario (fall, retry, level again) did not finish")
                : "level " + std::to_string(*run.untilLevel) + " was not reached")
        << " within " << world.clock().frameCount << " frames" << limit.why() << "; level "
        << now.level << " stands, the bot was at \"" << bot->goal() << "\"\n";
    status = 3;
  }
  if (bot && bot->stuck() && !goal) {
    err << "bricktown: the bot gave up, " << bot->goal() << "\n";
    status = 3;
  }
  return EndRun(world, run, recorder, digest, status, out, err, [&] { Summary(world, out); });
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
    engine::RenderSystem::Of(world).autoRender = false;  // drawn once, at the end, when asked
    if (!LoadFirstScene(world, run, err)) return 1;
    status = run.scene == KIT_DEMO_SCENE ? RunKitDemo(world, run, recorder, out, err)
                                         : RunGame(world, run, recorder, out, err);
  }
  // Saves made while the world was torn down count too.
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
