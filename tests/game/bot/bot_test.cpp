// The autoplay bot against a small level made here: a mine with the hut's nine bricks, the hut,
// loose coins and a chest, on a ground with edges to fall off. The bot acts by touches only.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/camera/camera.h"
#include "engine/camera/camera_driver.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/application.h"
#include "engine/physics/collider.h"
#include "engine/storage/json_file_store.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/label.h"
#include "foundation/base/camera/camera_system.h"
#include "foundation/base/math/layers.h"
#include "foundation/base/modes/game_mode_controller.h"
#include "foundation/base/ui/ui_manager.h"
#include "foundation/events/central_bus.h"
#include "game/bot/autoplay_bot.h"
#include "game/economy/chest.h"
#include "game/economy/currency_counter.h"
#include "game/events.h"
#include "game/flow/level_mode.h"
#include "game/flow/main.h"
#include "game/flow/panels.h"
#include "game/player/player.h"
#include "game/shared/save_game_manager.h"
#include "game/structures/structure.h"
#include "game/structures/structure_blueprint.h"
#include "tests/game/flow/screens_fixture.h"
#include "tests/game/player_fixture.h"

namespace {

namespace fs = std::filesystem;

// Coins banked and paid over a run, from the events the pickup and the player raise.
struct CoinTally {
  int collected = 0, used = 0;
  CoinTally() {
    Kavel::Events::CentralBus::Subscribe(this, &CoinTally::OnCollected, 0);
    Kavel::Events::CentralBus::Subscribe(this, &CoinTally::OnUsed, 0);
  }
  ~CoinTally() {
    Kavel::Events::CentralBus::Unsubscribe(this, &CoinTally::OnCollected, 0);
    Kavel::Events::CentralBus::Unsubscribe(this, &CoinTally::OnUsed, 0);
  }
  void OnCollected(Kavel::Events::CoinCollected&) { ++collected; }
  void OnUsed(Kavel::Events::CoinUsed&) { ++used; }
};

struct BotGame {
  fs::path dir;
  engine::testing::TestWorld w{player_test::PlayerSettings()};
  SaveGameManager* save = nullptr;
  Kavel::Base::UiManager* ui = nullptr;
  LevelMode* mode = nullptr;

  static fs::path TestDir() {
    return fs::temp_directory_path() /
           ("bricktown-bot-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  // A fresh folder and a given record, wiped afterwards.
  BotGame(int savedLevel, int coins) : BotGame(TestDir(), true) {
    save->saveData = {savedLevel, coins};
    ownsDir = true;
  }
  // The game over the save folder `folder`, as it is (fresh: wiped first).
  BotGame(fs::path folder, bool fresh) : dir(std::move(folder)) {
    if (fresh) fs::remove_all(dir);
    engine::Application::SetPersistentDataPath(dir.string());
    w.world.input().SetScreenSize({720, 1280});
    save = w.Object("SaveGame")->AddComponent<SaveGameManager>();

    ui = screens_test::Screens(w).MakeUi();

    auto* camObject = w.Object("Camera");
    camObject->AddComponent<engine::Camera>();
    camObject->AddComponent<engine::CameraDriver>();
    auto* rig = w.Object("Cameras");
    for (const char* name : {"IngameCam", "IngameCamFar"})
      w.Object(name, rig)->AddComponent<engine::VirtualCamera>();
    auto* cameras = rig->AddComponent<Kavel::Base::CameraSystem>();

    auto* vars = w.world.content().CreateAsset<Variables>("variables");
    vars->coin.fab =
        w.world.content().LoadTemplate("templates/coin.template.json")->GetComponent<Coin>();
    vars->player.buildStrikeToDuration = engine::Curve::Linear(0, 0.3f, 3, 0.1f);

    auto* generator = w.world.content().CreateAsset<LevelGenerator>("levels");
    for (int i = 1; i <= 5; ++i) generator->levels.push_back(LevelFab(i));

    auto* mainObject = w.Object("Main");
    mainObject->SetActive(false);
    auto* controller = mainObject->AddComponent<Kavel::Base::GameModeController>();
    mainObject->AddComponent<Main>()->variables = vars;
    mode = w.Object("LevelMode", mainObject)->AddComponent<LevelMode>();
    mode->levelGenerator = generator;
    mode->cameraSystem = cameras;
    controller->gameModeList = {mode};
    mainObject->SetActive(true);
  }
  ~BotGame() {
    if (ownsDir) fs::remove_all(dir);
  }
  bool ownsDir = false;

  engine::SceneObject* Copy(const std::string& path, engine::Vector3 at,
                            engine::SceneObject* parent) {
    return engine::Instantiate(*w.world.content().LoadTemplate(path), at,
                               engine::Quaternion::Identity(), parent);
  }

  // Five levels alike but for their names and where the hut stands.
  Level* LevelFab(int number) {
    auto* fab = w.Template("Level" + std::to_string(number));
    auto* level = fab->AddComponent<Level>();
    auto* ground = w.Object("Ground", fab);
    ground->transform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<engine::BoxCollider>()->SetSize({50, 1, 50});
    Copy("templates/player.template.json", {0, 0, -4}, fab);
    Copy("templates/structures/hut.template.json", {4, 0, 2.0f + 0.5f * static_cast<float>(number)},
         fab);
    // A mine holding exactly what the hut needs.
    auto* mine = w.Object("Mine", fab);
    mine->transform().SetPosition({-4, 0, 3});
    const char* bricks[] = {"red_long",    "red_long",    "red_long",   "red_long",  "red_long",
                            "yellow_cube", "yellow_cube", "blue_plank", "blue_plank"};
    for (int i = 0; i < 9; ++i)
      Copy(std::string("templates/bricks/") + bricks[i] + ".template.json",
           {-4.0f + (i % 3) * 1.3f - 1.3f, 0.3f, 3.0f + (i / 3) * 1.3f - 1.3f}, mine);
    mine->AddComponent<Structure>()->type = StructureType::Mineable;
    // Six loose coins and a chest with 25 more: the hut costs 12.
    for (int i = 0; i < 6; ++i)
      Copy("templates/coin.template.json", {-2.0f + i * 0.8f, 0.3f, -1.5f}, fab);
    auto* chestObject = w.Object("Chest", fab);
    chestObject->transform().SetPosition({0, 0.5f, 5.5f});
    chestObject->SetLayer(Kavel::Base::Layers::Chopable);
    auto* box = chestObject->AddComponent<engine::BoxCollider>();
    auto* chest = chestObject->AddComponent<Chest>();
    chest->collider = box;
    chest->chestCam = w.Object("ChestCam", chestObject)->AddComponent<engine::VirtualCamera>();
    return level;
  }

  // Steps frame by frame, the bot after each, until it is finished or the budget is spent.
  int Run(AutoplayBot& bot, int budget) {
    int frames = 0;
    while (!bot.finished() && frames < budget) {
      w.Frame();
      bot.Tick(w.world);
      ++frames;
    }
    return frames;
  }
};

constexpr int LEVEL_BUDGET = 60 * 120;  // two minutes of game time for one small level

TEST(BotTest, PlaysTheLevelThroughAndTapsNext) {
  BotGame game(1, 0);
  CoinTally coins;
  AutoplayBot bot({BotMode::Play, 3});
  int frames = game.Run(bot, 2 * LEVEL_BUDGET);
  ASSERT_TRUE(bot.finished()) << "stuck at \"" << bot.goal() << "\" after " << frames
                              << " frames, level " << game.save->Level() << ", coins "
                              << game.save->Coins();
  EXPECT_EQ(game.save->Level(), 3);
  EXPECT_EQ(bot.nextTaps(), 2);
  EXPECT_EQ(bot.retryTaps(), 0);
  // Two huts of 12 paid for; the rest of what was banked is kept. The six loose coins and the
  // chest's 25 per level are there to take, less the few the spray throws off the ground.
  EXPECT_EQ(coins.used, 2 * 12);
  EXPECT_EQ(game.save->Coins(), coins.collected - coins.used);
  EXPECT_GE(coins.collected, 2 * (6 + 25) - 6);
  ASSERT_NE(game.mode->level(), nullptr);
  EXPECT_TRUE(game.w.log.Errors().empty()) << game.w.log.Errors().front();
}

// From a fresh save folder through levels 1 to 5; the written save holds level 6 and what coins
// are left, and a second run from that folder starts at level 6, which builds the first level.
TEST(BotTest, FiveLevelsFromAFreshFolderThenTheSixthWrapsToTheFirst) {
  const fs::path dir = BotGame::TestDir();
  int coinsLeft = -1;
  {
    BotGame game(dir, true);
    CoinTally coins;
    EXPECT_EQ(game.save->Level(), 1);
    EXPECT_EQ(game.save->Coins(), 0);
    AutoplayBot bot({BotMode::Play, 6});
    int frames = game.Run(bot, 5 * LEVEL_BUDGET);
    ASSERT_TRUE(bot.finished()) << "stuck at \"" << bot.goal() << "\" after " << frames
                                << " frames, level " << game.save->Level();
    EXPECT_EQ(bot.nextTaps(), 5);
    EXPECT_EQ(coins.used, 5 * 12);
    coinsLeft = game.save->Coins();
    EXPECT_EQ(coinsLeft, coins.collected - coins.used);
    game.w.world.SendApplicationQuit();  // the save game writes its file
  }
  SaveData100 written =
      engine::JsonFileStore(dir / SaveGameManager::FILE_NAME).Get("SaveData100", SaveData100{});
  EXPECT_EQ(written.level, 6);
  EXPECT_EQ(written.coins, coinsLeft);
  {
    BotGame game(dir, false);
    game.ownsDir = true;
    game.w.Frame();
    EXPECT_EQ(game.save->Level(), 6);
    EXPECT_EQ(game.save->Coins(), coinsLeft);
    ASSERT_NE(game.mode->level(), nullptr);
    EXPECT_EQ(game.mode->level()->sceneObject().name(), "Level1");
    AutoplayBot bot({BotMode::Play, 6});
    game.Run(bot, 5);
    EXPECT_TRUE(bot.finished());  // level 6 already stands
  }
}

TEST(BotTest, FallsOffTapsRetryOnceAndTheLevelIsBuiltAgain) {
  BotGame game(2, 0);
  AutoplayBot bot({BotMode::Fall, 0});
  game.w.Frame();
  Level* first = game.mode->level();
  ASSERT_NE(first, nullptr);
  int frames = game.Run(bot, 60 * 20);
  ASSERT_TRUE(bot.finished()) << "stuck at \"" << bot.goal() << "\" after " << frames << " frames";
  EXPECT_EQ(bot.retryTaps(), 1);
  game.w.Frame();
  EXPECT_NE(game.mode->level(), first);
  int levels = 0;
  for (auto& child : game.mode->sceneObject().children())
    if (child->GetComponent<Level>()) ++levels;
  EXPECT_EQ(levels, 1);
  EXPECT_NE(game.ui->GetCurrentPanelAs<IngamePanel>(), nullptr);
  Player* player = game.w.world.FindFirst<Player>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->isAlive());
  EXPECT_EQ(game.save->Level(), 2);  // a retry plays the same level
}

}  // namespace

namespace {

// A level with no coins to be had: the bot mines, collects, then has nothing left to do, and
// gives up with the reason instead of standing there until its budget is spent.
TEST(BotTest, AnEndlessWaitEndsStuckWithTheReason) {
  BotGame game(1, 0);
  game.w.Frame();
  for (Coin* c : game.w.world.FindAll<Coin>()) engine::Destroy(&c->sceneObject());
  for (Chest* c : game.w.world.FindAll<Chest>()) engine::Destroy(&c->sceneObject());
  AutoplayBot bot({BotMode::Play, 2});
  int frames = 0;
  while (!bot.stuck() && !bot.finished() && frames < LEVEL_BUDGET) {
    game.w.Frame();
    bot.Tick(game.w.world);
    ++frames;
  }
  ASSERT_TRUE(bot.stuck()) << bot.goal();
  EXPECT_FALSE(bot.finished());
  EXPECT_NE(bot.goal().find("stuck: nothing left to do; Hut costs 12 more coins and 0 are held"),
            std::string::npos)
      << bot.goal();
  EXPECT_LT(frames, LEVEL_BUDGET / 2);
}

}  // namespace
