// The two sellers: floating numbers credited at once, and icons that fly to the on-screen counter
// and credit on arrival (with the counter's pulse); the flight's pieces on their own.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "kit/pickables/pickable_seller_floating_image.h"
#include "kit/pickables/pickable_seller_floating_text.h"
#include "kit/resources/resource_ui.h"
#include "kit/resources/runtime_resource_ui_variable.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::Pickables {
namespace {

using Resources::MovableResource;
using Resources::MovableResourcePoolerSO;
using Resources::ResourceUI;
using Resources::RuntimeResourceUIVariable;
using Save::SaveableRuntimeIntVariable;

// Carriers start here, out of the seller's reach, so they can be loaded first. Placing them at the
// origin is then the arrival that starts the selling.
const engine::Vector3 AWAY{20, 0, 0};

struct SellerWorld : testing::KitWorld {
  SaveableRuntimeIntVariable* money = nullptr;
  SellerWorld() {
    money = world.content().CreateAsset<SaveableRuntimeIntVariable>("money");
    money->SetGuid("money");
  }
  // The seller comes back inactive, so a test can set the fields of its own variant first. The
  // test must then switch it on itself, or nothing is sold.
  template <class S>
  S* MakeSeller(float rate) {
    engine::SceneObject* o = Station("Market", {0, 0, 0});
    o->SetActive(false);
    auto* s = o->AddComponent<S>();
    s->_sellRate = rate;
    // Every landing comes 0.2 s after its sale, which the waits in the tests below count on.
    s->_jumpDuration = 0.2f;
    return s;
  }
  // A counter on a canvas, registered in its runtime variable while enabled.
  ResourceUI* Counter(RuntimeResourceUIVariable* slot) {
    auto* canvas = Object("Canvas")->AddComponent<engine::Canvas>();
    engine::SceneObject* o = Object("Money", &canvas->sceneObject());
    // The object stays inactive until the image and the slot are set, because switching it on is
    // what puts the counter into the slot.
    o->SetActive(false);
    auto* image = Object("Icon", o)->AddComponent<engine::ScreenImage>();
    auto* ui = o->AddComponent<ResourceUI>();
    ui->ResourceImageScalable = image;
    ui->_runtimeResourceUIVariable = slot;
    o->SetActive(true);
    return ui;
  }
  // The template carries both the icon component and the image it refers to, so each pooled copy
  // is complete in itself.
  MovableResourcePoolerSO* IconPool() {
    engine::SceneObject* t = Template("Icon");
    auto* icon = t->AddComponent<MovableResource>();
    icon->_resourceImage = t->AddComponent<engine::ScreenImage>();
    auto* pool = world.content().CreateAsset<MovableResourcePoolerSO>("icons");
    pool->Setup(icon, 20);
    return pool;
  }
};

TEST(PickableSellerFloatingText, CreditsAtOnceAndShowsRisingNumbersThatGoBackToTheirPool) {
  SellerWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore", true, 5);
  engine::SceneObject* textTemplate = w.Template("Number");
  auto* numberTemplate = textTemplate->AddComponent<engine::TextRenderer>();
  auto* texts = w.world.content().CreateAsset<TextPoolerSO>("numbers");
  texts->Setup(numberTemplate, 10);
  // Ten sales a second means sales at 0, 0.1 and 0.2 s, which land at about 0.2, 0.3 and 0.4 s. At
  // 0.25 s only the first has been credited, hence 5.
  auto* seller = w.MakeSeller<PickableSellerFloatingText>(10);
  seller->_incomeResource = w.money;
  seller->_textPooler = texts;
  seller->_feedbackXRandomRange = 0.5f;
  seller->_feedbackUpMovementDistance = 2;
  seller->_feedbackShownDuration = 0.6f;
  // Only now are all the fields in place, so the seller can be switched on.
  seller->sceneObject().SetActive(true);
  auto* carrier = w.Carrier("Carrier", AWAY);
  w.Give(carrier, ore, 3);
  w.Place(carrier, {0, 0, 0});
  w.Seconds(0.25f);  // the first has landed, the second is on its way
  EXPECT_EQ(w.money->RuntimeValue(), 5);
  auto shown = w.world.FindAll<engine::TextRenderer>();
  // The template has a TextRenderer too but is not found, so the single hit is the number in
  // flight.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0]->text, "5");
  engine::Vector3 at = shown[0]->transform().position();
  EXPECT_GT(at.y, 1.0f);  // rising from one unit above the seller
  // The seller stands at x = 0, so the text's x is the random offset itself and must stay within
  // 0.5 to either side.
  EXPECT_LE(std::abs(at.x), 0.5f);
  // At about 0.75 s all three pickables have landed: 3 × 5 = 15.
  w.Seconds(0.5f);
  EXPECT_EQ(w.money->RuntimeValue(), 15);
  w.Seconds(1);
  EXPECT_TRUE(w.world.FindAll<engine::TextRenderer>().empty());
  // Each number shows for 0.6 s, so the first, from 0.2 to 0.8 s, is still out when the third
  // appears at 0.4 s. None can be reused, and three different texts end up idle.
  EXPECT_EQ(texts->IdleCount(), 3u);
  EXPECT_NEAR(numberTemplate->transform().position().y, 0, 1e-6f)
      << "the template itself is never moved";
}

TEST(PickableSellerFloatingImage, CreditsWhenTheIconArrivesAndPulsesTheCounter) {
  SellerWorld w;
  PickablePoolerSO* ore = w.MakeType("Ore", true, 4);
  auto* slot = w.world.content().CreateAsset<RuntimeResourceUIVariable>("money ui");
  ResourceUI* counter = w.Counter(slot);
  // Switching the counter on has already filled the slot, with no frame in between.
  EXPECT_EQ(slot->RuntimeValue(), counter);
  auto* visualizer =
      w.world.content().CreateAsset<Resources::ResourceMonitorVisualizer>("visualizer");
  visualizer->_movableResourcePool = w.IconPool();
  visualizer->_resourceUIParentObject = slot;
  visualizer->_resource = w.money;
  visualizer->_visualizationDuration = 0.4f;  // a flight of 0.6 s
  auto* seller = w.MakeSeller<PickableSellerFloatingImage>(1);
  seller->_scoreMonitorVisualizer = visualizer;
  seller->sceneObject().SetActive(true);
  auto* carrier = w.Carrier("Carrier", AWAY);
  w.Give(carrier, ore, 1);
  w.Place(carrier, {0, 0, 0});
  // The pickable lands at 0.2 s and the icon needs another 0.6 s, so it arrives at about 0.8 s.
  // Checks at 0.5 s and 0.9 s fall on either side of that.
  w.Seconds(0.5f);  // landed at 0.2 s, flying since
  EXPECT_EQ(w.money->RuntimeValue(), 0);
  auto flying = w.world.FindAll<MovableResource>();
  ASSERT_EQ(flying.size(), 1u);
  // As a child of the counter, the icon flies in the counter's own space on the canvas.
  EXPECT_EQ(flying[0]->transform().parent(), &counter->transform());
  w.Seconds(0.4f);
  EXPECT_EQ(w.money->RuntimeValue(), 4);
  EXPECT_TRUE(w.world.FindAll<MovableResource>().empty());
  // Only about 0.1 s has passed since the arrival, so the pulse is still under way. Half a second
  // later it must have ended with the icon back at scale 1.
  EXPECT_TRUE(counter->Pulse().IsPlaying());
  w.Seconds(0.5f);
  EXPECT_NEAR(counter->ResourceImageScalable->transform().localScale().x, 1, 1e-4f);
}

TEST(ResourceMonitorVisualizer, WithoutALiveCounterTheAmountIsCreditedAtOnce) {
  SellerWorld w;
  auto* slot = w.world.content().CreateAsset<RuntimeResourceUIVariable>("money ui");
  auto* visualizer =
      w.world.content().CreateAsset<Resources::ResourceMonitorVisualizer>("visualizer");
  auto* icons = w.IconPool();
  visualizer->_movableResourcePool = icons;
  visualizer->_resourceUIParentObject = slot;
  visualizer->_resource = w.money;
  // The slot is still empty, so there is nowhere to fly to. Holding the amount back for an arrival
  // would lose the money.
  visualizer->PlayVisualization({0, 0, 0}, 7);
  EXPECT_EQ(w.money->RuntimeValue(), 7);
  // One icon was taken and given back within the same call, so none is left stranded in the scene.
  EXPECT_EQ(icons->IdleCount(), 1u);
  // A counter that goes away leaves the place empty, so later sales are not lost either.
  ResourceUI* counter = w.Counter(slot);
  // Switching the counter off must clear the slot at once. A stale pointer there would send the
  // next icon towards a counter no longer shown.
  counter->sceneObject().SetActive(false);
  EXPECT_EQ(slot->RuntimeValue(), nullptr);
}

TEST(ResourceUI, ThePulseRestartsFromItsBeginningAndAlwaysSettlesAtTheStartScale) {
  SellerWorld w;
  auto* slot = w.world.content().CreateAsset<RuntimeResourceUIVariable>("money ui");
  ResourceUI* counter = w.Counter(slot);
  engine::Transform& icon = counter->ResourceImageScalable->transform();
  EXPECT_FALSE(counter->Pulse().IsPlaying());  // made paused
  // Without a restart the pulse would have run for about 0.5 s by the end of the loop instead of
  // 0.1 s. A restart that took the current, half-grown scale as its new base would let the icon
  // drift away from 1, which the later scale check would catch.
  for (int i = 0; i < 5; ++i) {
    counter->PlayResourceImageEffect();
    w.Seconds(0.1f);  // restarted mid-pulse
  }
  EXPECT_NEAR(counter->Pulse().Elapsed(), 0.1f, 0.02f);  // from the last restart
  w.Seconds(0.5f);
  EXPECT_NEAR(icon.localScale().x, 1, 1e-4f);
  // The same tween is played again for each arrival, so it must outlive its own end.
  EXPECT_TRUE(counter->Pulse().IsAlive());  // kept for the next arrival
}

}  // namespace
}  // namespace Stackyard::Pickables
