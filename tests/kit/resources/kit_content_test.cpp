// The kit's shipped content for joysticks, counters, unlockers and their pools: every file loads,
// and the pieces work together as a scene puts them (a carrier paying an unlocker made from its
// template, with tokens from the shipped pool and the shipped money variable).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/physics/physics.h"
#include "engine/render/render_system.h"
#include "engine/render/text_renderer.h"
#include "engine/ui/ui_types.h"
#include "kit/input/ui_joystick.h"
#include "kit/resources/resource_monitor_visualizer.h"
#include "kit/resources/resource_spender.h"
#include "kit/resources/unlocker.h"
#include "kit/save/saveables_list.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Resources {
namespace {

// Points the default test world at the kit's real content folder, so these tests fail when a
// shipped file no longer matches the code.
engine::WorldSettings ShippedContent() {
  auto s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = KIT_CONTENT_DIR;
  return s;
}

struct ShippedWorld : engine::testing::TestWorld {
  // The types are registered in the constructor, before a test can load anything, because the
  // content files refer to components from physics, rendering, the screen and the kit.
  ShippedWorld() : TestWorld(ShippedContent()) {
    engine::RegisterPhysicsTypes();
    engine::RegisterRenderTypes();
    engine::RegisterUiTypes();
    RegisterKitTypes();
  }
};

TEST(KitContent, EveryKitFileOfTheseAreasLoads) {
  ShippedWorld w;
  const std::filesystem::path root = KIT_CONTENT_DIR;
  int files = 0;
  for (const char* folder : {"kit/input", "kit/save", "kit/resources", "kit/pools", "kit/templates"}) {
    // A folder that does not exist is skipped without failing, which is why the number of files is
    // checked at the end.
    if (!std::filesystem::exists(root / folder)) continue;
    for (auto& entry : std::filesystem::directory_iterator(root / folder)) {
      std::string path = std::filesystem::relative(entry.path(), root).generic_string();
      // Adds the file's path to every failure inside the loop, so a broken file can be found by
      // name.
      SCOPED_TRACE(path);
      if (path.ends_with(".template.json")) {
        EXPECT_NO_THROW(w.world.content().LoadTemplate(path));
      } else if (path.ends_with(".asset.json")) {
        // Loading as the base Asset type accepts whatever kind of asset the file holds.
        EXPECT_NO_THROW(w.world.content().LoadAsset(path, engine::Asset::StaticType()));
      }
      ++files;
    }
  }
  // Without a lower bound, a wrong content root would skip every folder and the test would pass
  // having loaded nothing.
  EXPECT_GE(files, 10);
  // A load can report a problem in the log without throwing, so the log is checked as well.
  EXPECT_TRUE(w.log.Errors().empty());
}

TEST(KitContent, ACarrierPaysTheShippedUnlocker) {
  ShippedWorld w;
  auto& content = w.world.content();
  auto* coin = content.LoadAsset<Pickables::PickableResourcePoolerSO>("kit/pools/coin_tokens.asset.json");
  auto* money = content.LoadAsset<Save::SaveableRuntimeIntVariable>("kit/save/money.asset.json");
  // More than the price of 30, so the spot can be paid in full and 45 − 30 = 15 must be left.
  money->SetRuntimeValue(45);
  engine::SceneObject* spot = engine::Instantiate(*content.LoadTemplate("kit/templates/unlocker.template.json"));
  auto* unlocker = spot->GetComponent<Unlocker>();
  int unlocks = 0;
  unlocker->_onUnlocked.AddListener(engine::Delegate<void()>::FromFunction([&] { ++unlocks; }));
  auto* price = spot->GetComponentInChildren<engine::TextRenderer>();
  // The price comes from the template and shows before anyone has paid.
  EXPECT_EQ(price->text, "30");

  engine::SceneObject* payer = w.Object("Payer");
  // Kept inactive while it is put together, so its components start with their stacking points and
  // spending data already set.
  payer->SetActive(false);
  payer->transform().SetPosition({10, 1, 0});
  // A kinematic body is moved by the test through its transform and does not fall or get pushed
  // away.
  payer->AddComponent<engine::RigidBody>()->SetKinematic(true);
  payer->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  auto* inventory = payer->AddComponent<Inventory::InventoryManager>();
  inventory->visible().stackingPoint = &payer->transform();
  inventory->invisible().stackingPoint = &payer->transform();
  payer->AddComponent<ResourceSpender>()->_resourceSpenderDatas = {{coin, money}};
  payer->SetActive(true);
  // These frames pass with the payer outside, so that the move to the spot counts as an arrival.
  w.Frames(2);
  payer->transform().SetPosition({0, 1, 0});
  w.Seconds(1);
  // Tokens may be in the air or back in the pool by now, so both are added up. A zero sum would
  // mean none was ever made.
  EXPECT_GT(coin->IdleCount() + w.world.FindAll<Pickables::PickableResource>().size(), 0u) << "tokens flew";
  w.Seconds(2);
  EXPECT_EQ(unlocks, 1);
  EXPECT_EQ(money->RuntimeValue(), 15);
  // The shipped template is a one-time spot, so it switches itself off once it is paid.
  EXPECT_FALSE(spot->activeSelf());
}

TEST(KitContent, TheShippedJoystickShowsItsBaseOnlyWhilePressed) {
  ShippedWorld w;
  engine::SceneObject* ui = engine::Instantiate(*w.world.content().LoadTemplate("kit/templates/joystick.template.json"));
  auto* joystick = ui->GetComponentInChildren<Input::UIJoystick>();
  auto* base = joystick->_background.Get();
  ASSERT_TRUE(base);
  // Exact zero is expected here and after the release: the base is fully hidden, not merely faint.
  EXPECT_EQ(base->alpha(), 0.0f);
  // A queued pointer event is taken up during the next frame, so each press or release needs one
  // before the check.
  w.world.input().QueuePointer({300, 200}, true);
  w.Frame();
  // The value 0.85 belongs to the shipped template and has to change together with it.
  EXPECT_FLOAT_EQ(base->alpha(), 0.85f);
  w.world.input().QueuePointer({300, 200}, false);
  w.Frame();
  EXPECT_EQ(base->alpha(), 0.0f);
}

}  // namespace
}  // namespace Stackyard::Resources
