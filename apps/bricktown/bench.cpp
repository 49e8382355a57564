#include "apps/bricktown/bench.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <ostream>
#include <thread>
#include <vector>

#include "apps/bricktown/game_setup.h"
#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_system.h"
#include "foundation/base/game_mode_controller.h"
#include "foundation/base/layers.h"
#include "foundation/base/scene_extensions.h"
#include "game/economy/coin.h"
#include "game/flow/level.h"
#include "game/flow/main.h"
#include "game/flow/save_game_manager.h"
#include "game/flow/variables.h"
#include "game/structures/brick.h"

namespace bricktown {
namespace {

constexpr const char* STRESS_TEMPLATE = "templates/levels/stress.template.json";
constexpr int WARM_UP_FRAMES = 60;  // the loose bricks land and settle before measuring

engine::SceneObject* Copy(engine::World& world, const std::string& path, engine::Vector3 at, engine::SceneObject* parent) {
  return engine::Instantiate(*world.content().LoadTemplate(path), at, engine::Quaternion::Identity(), parent);
}

// Until the shipped stress level exists: the same load made here. A 100 x 100 ground, the
// player standing at the centre, 2,000 loose bricks and 500 coins lying in a grid, 10 quarries
// and 10 huts in a ring.
void BuildStandIn(engine::World& world, engine::SceneObject* level) {
  auto* ground = engine::SceneObject::Create("Ground", level);
  ground->transform().SetPosition({0, -0.5f, 0});
  ground->AddComponent<engine::BoxCollider>()->SetSize({100, 1, 100});
  Copy(world, "templates/player.template.json", {0, 0, 0}, level);
  const char* bricks[] = {"red_cube", "red_long", "yellow_cube", "yellow_long", "blue_long", "blue_plank", "crystal_cube"};
  for (int i = 0; i < 2000; ++i) {
    float x = -40.0f + (i % 50) * 1.6f, z = -40.0f + (i / 50) * 1.6f;
    if (std::abs(x) < 4 && std::abs(z) < 4) z += 8;  // clear of the player
    auto* o = Copy(world, std::string("templates/bricks/") + bricks[i % 7] + ".template.json", {x, 0.3f, z}, level);
    Kavel::Base::TransformExtensions::SetLayerRecursive(o->transform(), Kavel::Base::Layers::Brick);
    if (auto* body = o->GetComponent<engine::RigidBody>()) body->SetKinematic(false);
  }
  for (int i = 0; i < 500; ++i) {
    float x = -39.2f + (i % 25) * 3.2f, z = -39.2f + (i / 25) * 4.0f;
    Copy(world, "templates/coin.template.json", {x, 0.3f, z}, level);
  }
  for (int i = 0; i < 20; ++i) {
    float a = static_cast<float>(i) * 6.2831853f / 20.0f;
    Copy(world, i % 2 ? "templates/structures/hut.template.json" : "templates/structures/quarry.template.json",
         {std::cos(a) * 30.0f, 0, std::sin(a) * 30.0f}, level);
  }
}

struct Series {
  const char* name;
  double engine::FrameTimings::*field;
  std::vector<double> values;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int RunBench(const Options& options, std::ostream& out, std::ostream& err) {
  const int frames = options.frames ? std::max(1, *options.frames) : DEFAULT_BENCH_FRAMES;
  engine::WorldSettings settings;
  settings.fixedFrameTime = 1.0f / 60.0f;
  if (!options.contentDir.empty()) settings.contentRoot = options.contentDir;
  settings.seedRandom = true;
  settings.seed = options.seed.value_or(1);

  // The player's save is read once, for the summary line, and never written: the benchmark's
  // own save game reads from an empty folder of its own and is never asked to save, so the coins
  // the stress level's player picks up stay in the benchmark.
  const std::string playerSaves = engine::Application::PersistentDataPath();
  std::string saveProblem;
  const SaveData100 saved = ReadSavedProgress(playerSaves, &saveProblem);
  engine::Application::SetPersistentDataPath((std::filesystem::temp_directory_path() / "bricktown-bench-empty").string());
  engine::World world(settings);
  world.input().SetScreenSize({static_cast<float>(options.width), static_cast<float>(options.height)});
  engine::RenderSystem::Of(world).autoRender = false;  // headless: nothing is drawn
  bool standIn = false;
  try {
    // What the level's components reach for: the save game and the main object's variables.
    engine::SceneObject::Create("SaveGame")->AddComponent<SaveGameManager>();
    auto* vars = world.content().CreateAsset<Variables>("variables");
    vars->coin.fab = world.content().LoadTemplate("templates/coin.template.json")->GetComponent<Coin>();
    vars->player.buildStrikeToDuration = engine::Curve::Linear(0, 0.3f, 3, 0.1f);
    auto* mainObject = engine::SceneObject::Create("Main");
    mainObject->SetActive(false);
    mainObject->AddComponent<Kavel::Base::GameModeController>();
    mainObject->AddComponent<Main>()->variables = vars;
    mainObject->SetActive(true);

    if (std::filesystem::exists(world.content().Resolve(STRESS_TEMPLATE))) {
      Copy(world, STRESS_TEMPLATE, {0, 0, 0}, nullptr);
    } else {
      standIn = true;
      auto* level = engine::SceneObject::Create("StressLevel");
      level->AddComponent<Level>();
      BuildStandIn(world, level);
    }
  } catch (const engine::ContentError& e) {
    err << "bricktown: cannot build the stress level: " << e.what() << "\n";
    return 1;
  }

  world.StepFrames(WARM_UP_FRAMES);
  std::vector<Series> series = {{"frame", &engine::FrameTimings::total, {}},
                                {"physics", &engine::FrameTimings::physics, {}},
                                {"scripts", &engine::FrameTimings::scripts, {}},
                                {"tweens", &engine::FrameTimings::tweens, {}},
                                {"render", &engine::FrameTimings::render, {}},
                                {"other", nullptr, {}}};
  std::vector<double> logic;  // physics + scripts + tweens: the frame without drawing
  for (int i = 0; i < frames; ++i) {
    world.Step();
    const engine::FrameTimings& t = world.clock().lastFrameTimings;
    for (auto& s : series)
      s.values.push_back(s.field ? t.*(s.field) : t.input + t.cleanup);
    logic.push_back(t.physics + t.scripts + t.tweens);
  }

  unsigned cores = std::thread::hardware_concurrency();
  out << "bench: " << (standIn ? "stand-in stress level made in code" : STRESS_TEMPLATE) << ", " << frames
      << " frames after " << WARM_UP_FRAMES << " warm-up, 1/60 s each, " << cores << " cores, one thread\n";
  out << std::fixed << std::setprecision(3);
  auto ms = [](double s) { return s * 1000.0; };
  for (auto& s : series)
    out << "  " << std::left << std::setw(8) << s.name << std::right << " median " << std::setw(8)
        << ms(Percentile(s.values, 0.5)) << " ms   p99 " << std::setw(8) << ms(Percentile(s.values, 0.99)) << " ms\n";
  double physics = Percentile(series[1].values, 0.5), all = Percentile(logic, 0.5);
  out << "  logic+physics median " << ms(all) << " ms = " << std::setprecision(2)
      << (physics > 0 ? all / physics : 0.0) << " x physics alone (render: not drawn headless)\n";
  engine::Application::SetPersistentDataPath(playerSaves);
  if (!saveProblem.empty()) err << "bricktown: " << saveProblem << "\n";
  // As after every headless run: what the save game holds at the end, which the benchmark left
  // as it was.
  out << "level=" << saved.level << " coins=" << saved.coins << " frames=" << world.clock().frameCount << " time=" << std::setprecision(2) << world.clock().gameTime << "\n";
  return 0;
}

}  // namespace bricktown
