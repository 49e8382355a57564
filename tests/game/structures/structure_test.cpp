// Structures end to end: mining, buying with a price tag, the reveal, building into blueprint
// slots, the instruction board and the completion flash.
#include <gtest/gtest.h>

#include "engine/render/outline.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"
#include "engine/tween/tween_animation.h"
#include "foundation/base/math/layers.h"
#include "game/economy/price.h"
#include "game/structures/instructions.h"
#include "game/structures/structure.h"
#include "game/structures/structure_blueprint.h"
#include "game/structures/structure_select.h"
#include "tests/game/structures_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using Kavel::Base::Layers;
using structures_test::BrickWorld;

// Takes structures through their whole life in a small world: mined brick by brick, or paid for,
// revealed and built up. Make assembles one structure in code and leaves its root and outline in
// the Site, where the helpers look them up, so a Site serves one structure at a time. Frames must
// run after Make before a test looks at the result, as the structure sets itself up in them. For a
// buildable one the order is then Buy, which pays and waits for the reveal, and Build with carried
// bricks, which fly to their slots over further frames.
struct Site : BrickWorld {
  // A structure at `at` with the given bricks (long red unless listed as blue), and for a
  // buildable one a blueprint, pay area, a board of `rows` rows and a price tag.
  Structure* Make(StructureType type, int brickCount, std::vector<int> blueAt = {}, int rows = 3,
                  int price = 3) {
    root = w.Object("Structure", level);
    root->transform().SetPosition({0, 0, 5});
    // Kept from playing by itself, so that a playing tween later in a test comes from a hit.
    root->AddComponent<engine::TweenAnimation>()->playOnStart = false;
    blink = root->AddComponent<engine::Outline>();
    for (int i = 0; i < brickCount; ++i) {
      bool blue = std::find(blueAt.begin(), blueAt.end(), i) != blueAt.end();
      // Three bricks to a row, rows 0.5 apart, the height of the long mesh. The integer division
      // picks the row: brick 4 lands at x 1, height 0.75.
      MakeBrick(root, {static_cast<float>(i % 3), 0.25f + 0.5f * (i / 3), 5}, longMesh,
                blue ? blue_ : red, "Brick" + std::to_string(i));
    }
    if (type == StructureType::Buildable) {
      SceneObject* bp = w.Object("Blueprint", root);
      bp->AddComponent<engine::Outline>();
      bp->AddComponent<StructureBlueprint>()->blueprintMaterial = ghost;
      SceneObject* area = w.Object("Select", root);
      auto* sel = area->AddComponent<StructureSelect>();
      sel->collider = area->AddComponent<engine::BoxCollider>();
      sel->collider->SetTrigger(true);
      SceneObject* board = w.Object("Board", root);
      auto* ins = board->AddComponent<Instructions>();
      for (int r = 0; r < rows; ++r) {
        SceneObject* row = w.Object("Row" + std::to_string(r), board);
        auto* part = row->AddComponent<InstructionsPart>();
        part->brickIcon = w.Object("Icon", row)->AddComponent<engine::SpriteRenderer>();
        part->countText = w.Object("Count", row)->AddComponent<engine::TextRenderer>();
        part->checkmark = w.Object("Check", row)->AddComponent<engine::SpriteRenderer>();
        // Pushed in row order, because the board fills its rows by index.
        ins->parts.push_back(part);
      }
      SceneObject* tag = w.Object("Price", root);
      tag->transform().SetPosition({1, 3, 5});
      tag->AddComponent<Price>()->priceTxt = tag->AddComponent<engine::TextRenderer>();
    }
    // Added last, when the bricks and site parts it works with are already there. Type and price
    // are set after that and still count, as long as no frame has run; MineableHidesItsSiteParts
    // relies on this.
    auto* s = root->AddComponent<Structure>();
    s->type = type;
    s->price = price;
    return s;
  }
  // The true includes inactive objects. The blueprint is inactive until the reveal and would
  // otherwise not be found.
  StructureBlueprint* Blueprint() { return root->GetComponentInChildren<StructureBlueprint>(true); }
  Instructions* Board() { return root->GetComponentInChildren<Instructions>(true); }
  SceneObject* Coin() {
    SceneObject* coin = w.Object("Coin", level);
    coin->AddComponent<engine::RigidBody>();
    coin->AddComponent<engine::SphereCollider>();
    return coin;
  }
  // Pays with a new coin for each unit of the price, then waits 0.8 s, just past the 0.7 s after
  // which the blueprint shows. The build delay is not over by then, but Build does not need it to
  // be.
  void Buy(Structure* s) {
    for (int i = 0; i < s->price; ++i)
      s->PayForBlueprint(*Coin()->GetComponent<engine::RigidBody>());
    w.Seconds(0.8f);
  }
  Brick* Carried(engine::Material* m) {
    Brick* b = MakeBrick(level, {4, 1, 0}, longMesh, m);
    b->AddedToInventory();
    return b;
  }
  SceneObject* root = nullptr;
  engine::Outline* blink = nullptr;
  // Another name for the base's blue, needed in Make, where a local bool called blue hides it.
  engine::Material*& blue_ = blue;
};

TEST(StructureTest, MineableLosesItsBricksLastFirstThenOnlyShakes) {
  Site site;
  Structure* s = site.Make(StructureType::Mineable, 5);
  site.w.Frame();
  ASSERT_EQ(s->Bricks().size(), 5u);
  for (auto& b : s->Bricks()) {
    EXPECT_EQ(b->BelongsTo(), s);
    EXPECT_TRUE(b->Body()->isKinematic());
    EXPECT_EQ(b->sceneObject().layer(), Layers::Structure);
  }
  for (int hit = 0; hit < 5; ++hit) {
    s->Hit();
    // Hit 0 leaves bricks 0 to 3 active and turns brick 4 off; the last hit leaves none.
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(s->Bricks()[i]->sceneObject().activeSelf(), i < 4 - hit) << "hit " << hit;
    // A freed brick is looked up as the last child of the level, so a hit has to append it there.
    // The structure's own list keeps its entries, merely inactive, and still counts five at the
    // end.
    SceneObject* loose = site.level->child(site.level->childCount() - 1);
    EXPECT_EQ(loose->name(), "Brick" + std::to_string(4 - hit));
    EXPECT_EQ(loose->layer(), Layers::Brick);
    EXPECT_EQ(loose->GetComponent<Brick>()->BelongsTo(), nullptr);
    site.w.Frame();
  }
  // With nothing left to free, a hit must add no child to the level but still play the shake.
  size_t children = site.level->childCount();
  s->Hit();
  EXPECT_EQ(site.level->childCount(), children);
  EXPECT_TRUE(s->GetComponent<engine::TweenAnimation>()->tween().IsPlaying());
  EXPECT_EQ(s->Bricks().size(), 5u);
}

TEST(StructureTest, BuildableStartsAsAnInvisibleBlueprintBehindItsPriceTag) {
  Site site;
  Structure* s = site.Make(StructureType::Buildable, 6, {4, 5});
  site.w.Frame();
  EXPECT_TRUE(s->Bricks().empty());
  // The list is empty after one frame, but the authored objects are looked for only after a
  // second. Most buildable tests below therefore run two frames before they use the blueprint.
  site.w.Frame();
  EXPECT_EQ(site.root->Find("Brick0"), nullptr);  // the authored bricks are gone
  StructureBlueprint* bp = site.Blueprint();
  EXPECT_FALSE(bp->sceneObject().activeSelf());
  ASSERT_EQ(bp->Count(), 6);
  for (auto& slot : bp->Slots()) {
    EXPECT_FALSE(slot.occupied);
    EXPECT_TRUE(slot.brick->Collider()->isTrigger());
    EXPECT_EQ(slot.brick->BelongsTo(), s);
    EXPECT_EQ(slot.brick->MeshRenderer()->activeMaterial(), site.ghost);
  }
  EXPECT_EQ(bp->GetComponent<engine::Outline>()->renderers.size(), 6u);
  auto status = bp->GetStatus();
  ASSERT_EQ(status.size(), 2u);
  // The slot wears the ghost material, yet its brick still reports the authored red. Counting and
  // matching go by that colour: bricks 0 to 3 make four red, 4 and 5 two blue.
  EXPECT_EQ(status[0].brick->Color(), site.red->color);
  EXPECT_EQ(status[0].count, 4);
  EXPECT_EQ(status[1].count, 2);
  EXPECT_EQ(s->PriceTag()->priceTxt->text, "3");
  EXPECT_TRUE(s->PriceTag()->sceneObject().activeSelf());
  EXPECT_TRUE(site.Board()->sceneObject().activeSelf());
  EXPECT_FALSE(site.blink->enabled());
  EXPECT_FALSE(s->CanBeBuild());

  // Board: two types on three rows, the third hidden.
  auto& rows = site.Board()->parts;
  EXPECT_EQ(rows[0]->countText->text, "4x");
  EXPECT_EQ(rows[1]->countText->text, "2x");
  EXPECT_EQ(rows[1]->brickIcon->color, site.blue->color);
  EXPECT_FALSE(rows[0]->checkmark->enabled());
  EXPECT_FALSE(rows[2]->sceneObject().activeSelf());
}

TEST(StructureTest, ABlueprintAuthoredInactiveIsSetUpAndStaysSoAfterTheReveal) {
  Site site;
  Structure* s = site.Make(StructureType::Buildable, 6, {4, 5});
  // Switched off before the first frame, so the slots have to be set up while their parent is
  // inactive.
  site.Blueprint()->sceneObject().SetActive(false);
  site.w.Frame();
  site.w.Frame();
  StructureBlueprint* bp = site.Blueprint();
  ASSERT_EQ(bp->Count(), 6);
  // Run before and after the reveal. The ASSERT inside leaves only this lambda, not the test, and
  // guards the collider access below it.
  auto checkSlots = [&] {
    for (auto& slot : bp->Slots()) {
      EXPECT_EQ(slot.brick->sceneObject().parent(), &bp->sceneObject());
      ASSERT_NE(slot.brick->Collider(), nullptr);
      EXPECT_TRUE(slot.brick->Collider()->isTrigger());
      EXPECT_EQ(slot.brick->BelongsTo(), s);
      EXPECT_EQ(slot.brick->MeshRenderer()->activeMaterial(), site.ghost);
    }
  };
  checkSlots();
  EXPECT_EQ(bp->GetComponent<engine::Outline>()->renderers.size(), 6u);
  site.Buy(s);
  ASSERT_TRUE(bp->sceneObject().activeInHierarchy());
  checkSlots();  // the reveal does not run the copies' creation step again
  auto status = bp->GetStatus();
  ASSERT_EQ(status.size(), 2u);
  EXPECT_EQ(status[0].count, 4);
  EXPECT_EQ(status[1].count, 2);
}

// A board authored with one row grows a row per further brick type, below the last, and its
// backing grows with it, its top in place.
TEST(StructureTest, TheBoardTakesAsManyRowsAsTheBlueprintHasTypes) {
  Site site;
  site.Make(StructureType::Buildable, 6, {4, 5}, 1);
  engine::SceneObject* back = site.w.Object("Back", &site.Board()->sceneObject());
  back->transform().SetLocalScale({1, 1, 1});
  site.Board()->background = &back->transform();
  site.w.Frames(2);
  auto& rows = site.Board()->parts;
  // One authored row and two brick types: the second row is a copy of the first.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->countText->text, "4x");
  EXPECT_EQ(rows[1]->countText->text, "2x");
  EXPECT_EQ(rows[1]->brickIcon->color, site.blue->color);
  // A copied row must point at its own children. If it kept the original's text, both rows would
  // write to one label and the 4x would be lost.
  EXPECT_NE(rows[1]->countText, rows[0]->countText) << "the copy shows its own text";
  EXPECT_EQ(rows[1]->transform().localPosition(), (Vector3{0, -Instructions::ROW_SPACING, 0}));
  EXPECT_FLOAT_EQ(back->transform().localScale().y, 1 + Instructions::ROW_SPACING);
  // Centre plus half the height is the top edge, at 0 + 1/2 = 0.5 before growing. One more row
  // makes the backing ROW_SPACING taller, so its centre has to sink by half of that.
  EXPECT_FLOAT_EQ(back->transform().localPosition().y + back->transform().localScale().y / 2, 0.5f);
}

TEST(StructureTest, MineableHidesItsSiteParts) {
  Site site;
  Structure* s = site.Make(StructureType::Buildable, 2);
  // Changed before the first frame, which gives a mineable structure that has all the parts of a
  // building site.
  s->type = StructureType::Mineable;
  site.w.Frames(2);
  EXPECT_EQ(s->Bricks().size(), 2u);
  EXPECT_FALSE(s->PriceTag()->sceneObject().activeSelf());
  EXPECT_FALSE(site.Board()->sceneObject().activeSelf());
  EXPECT_FALSE(site.root->Find("Select")->activeSelf());
}

TEST(StructureTest, OnlyThePaymentReachingZeroStartsTheReveal) {
  Site site;
  Structure* s = site.Make(StructureType::Buildable, 3);
  site.w.Frames(2);
  Price* tag = s->PriceTag();
  auto* area = site.root->Find("Select")->GetComponent<StructureSelect>();
  const char* shown[] = {"2", "1", "0"};
  for (int i = 0; i < 3; ++i) {
    s->PayForBlueprint(*site.Coin()->GetComponent<engine::RigidBody>());
    EXPECT_EQ(tag->priceTxt->text, shown[i]);
    // The collider goes off with the last coin, while the area itself stays visible until the
    // blueprint appears.
    EXPECT_EQ(area->collider->enabled(), i < 2);
  }
  const float bought = site.w.time();
  site.w.Seconds(0.3f);
  // One frame more than the time under test, so that a step falling on a frame boundary has surely
  // run. At 0.3 s only the tag is gone; at 0.7 s the blueprint takes the place of the area.
  site.w.Frame();
  EXPECT_FALSE(tag->sceneObject().activeSelf());
  EXPECT_FALSE(site.Blueprint()->sceneObject().activeSelf());
  EXPECT_TRUE(area->sceneObject().activeSelf());
  site.w.Seconds(0.4f);
  site.w.Frame();
  EXPECT_TRUE(site.Blueprint()->sceneObject().activeSelf());
  EXPECT_FALSE(area->sceneObject().activeSelf());
  // Steps happen on whole frames, so the stamp may be off by up to two of them.
  EXPECT_NEAR(s->BlueprintAcquiredTime(), bought + 0.7f, 2.0f / 60);
  // 1.2 s is 72 frames; a stamp that was never set (the "never" sentinel) fails here instead of
  // stepping for ever.
  for (int frame = 0; site.w.time() <= s->BlueprintAcquiredTime() + 1.2f; ++frame) {
    ASSERT_LT(frame, 120) << "the build delay after the blueprint was bought did not end";
    EXPECT_FALSE(s->CanBeBuild());
    site.w.Frame();
  }
  EXPECT_TRUE(s->CanBeBuild());
}

TEST(StructureTest, PaidCoinDropsFromAboveTheTagAndIsGoneOnArrival) {
  Site site;
  // The price of 5 keeps a single coin from completing the purchase and starting the reveal.
  Structure* s = site.Make(StructureType::Buildable, 1, {}, 1, 5);
  site.w.Frames(2);
  SceneObject* coin = site.Coin();
  coin->transform().SetPosition({-7, 9, 2});
  // The Ref turns false once the object is destroyed, which the raw pointer cannot show; after the
  // last frames coin must not be used.
  engine::Ref<SceneObject> ref = coin;
  s->PriceTag()->Pay(*coin->GetComponent<engine::RigidBody>());
  EXPECT_FALSE(coin->GetComponent<engine::SphereCollider>()->enabled());
  // The tag stands at (1, 3, 5), so the coin starts 2 above it, wherever it was before.
  EXPECT_EQ(coin->transform().position(), Vector3(1, 5, 5));
  site.w.Frames(5);
  ASSERT_TRUE(ref);
  // The drop of 2 units is still under way after 5 frames and over after 7, so it takes roughly
  // 0.1 s.
  site.w.Frames(2);
  EXPECT_FALSE(ref);

  // A tag with no structure behind it: a price of zero has to show as 0, not as an empty text.
  Price* free = site.w.Object("Tag")->AddComponent<Price>();
  free->priceTxt = free->sceneObject().AddComponent<engine::TextRenderer>();
  free->Init(0);
  EXPECT_EQ(free->priceTxt->text, "0");
  EXPECT_EQ(free->RemainingCost(), 0);
}

TEST(StructureTest, BricksFlyIntoTheFirstOpenMatchingSlotsAndCompleteTheBuilding) {
  Site site;
  // Slots 0..3 red, 4 and 5 blue.
  Structure* s = site.Make(StructureType::Buildable, 6, {4, 5}, 3, 1);
  auto* burstObject = site.w.Object("Burst", site.root);
  burstObject->SetActive(false);
  auto* burst = burstObject->AddComponent<engine::ParticleSystem>();
  // With this off, switching the object on is not enough to start the particles, so a playing
  // burst at the end was started by the completion.
  burst->playOnEnable = false;
  s->completeBurst = burst;
  site.w.Frames(2);
  site.Buy(s);
  StructureBlueprint* bp = site.Blueprint();
  auto& slots = bp->Slots();
  auto& rows = site.Board()->parts;

  Brick* first = site.Carried(site.red);
  Brick* second = site.Carried(site.red);
  Brick* stranger = site.MakeBrick(site.level, {4, 1, 0}, site.cubeMesh, site.red);
  // The slot is claimed at the call, not on arrival. Otherwise the second brick, sent while the
  // first is in the air, would head for slot 0 too.
  s->Build(*first);
  EXPECT_TRUE(slots[0].occupied);
  EXPECT_EQ(first->sceneObject().parent(), site.root);
  s->Build(*second);  // while the first is still flying
  EXPECT_TRUE(slots[1].occupied);
  s->Build(*stranger);  // no slot takes a cube
  EXPECT_EQ(stranger->sceneObject().parent(), site.level);
  EXPECT_EQ(bp->GetStatus()[0].count, 4);  // flying bricks fill nothing yet
  // Two of the four red slots are still open, so both colours are wanted.
  EXPECT_EQ(bp->GetWantedBricks().size(), 2u);

  // Bricks fly at 20 units per second. The time is taken before any frame runs, while the first
  // brick is still at its start; the 0.05 s added below is three frames of slack.
  const float flight =
      Vector3::Distance(first->transform().position(), slots[0].brick->transform().position()) / 20;
  site.w.Seconds(flight + 0.05f);
  // On landing the ghost copy is hidden and the real brick stands in its place, as a solid part of
  // the structure.
  EXPECT_FALSE(slots[0].brick->sceneObject().activeSelf());
  EXPECT_EQ(first->transform().position(), slots[0].brick->transform().position());
  EXPECT_EQ(first->BelongsTo(), s);
  EXPECT_EQ(first->sceneObject().layer(), Layers::Structure);
  EXPECT_TRUE(first->Collider()->enabled());
  site.w.Seconds(0.5f);
  ASSERT_EQ(s->Bricks().size(), 2u);
  EXPECT_EQ(bp->GetStatus()[0].count, 2);
  EXPECT_EQ(rows[0]->countText->text, "2x");

  // Red slots all taken: red is no longer wanted, blue still is.
  s->Build(*site.Carried(site.red));
  s->Build(*site.Carried(site.red));
  // Wanted bricks go by claimed slots, the status by landed ones. With all four red slots claimed,
  // red drops out here although two of those bricks are still flying.
  auto wanted = bp->GetWantedBricks();
  ASSERT_EQ(wanted.size(), 1u);
  EXPECT_EQ(wanted[0]->Color(), site.blue->color);
  site.w.Seconds(1);
  // At zero the row swaps its number for the checkmark. Four of six slots are filled, so neither
  // flash nor burst may have started.
  EXPECT_FALSE(rows[0]->countText->enabled());
  EXPECT_TRUE(rows[0]->checkmark->enabled());
  EXPECT_FALSE(site.blink->enabled());
  EXPECT_FALSE(burst->isPlaying());

  s->Build(*site.Carried(site.blue));
  s->Build(*site.Carried(site.blue));
  // Stops at the frame in which the last brick lands, because the flash is over within 0.25 s and
  // a fixed wait could miss it. The limit of 120 frames ends the loop if a brick never arrives.
  for (int i = 0; i < 120 && s->Bricks().size() < 6; ++i) site.w.Frame();
  EXPECT_EQ(s->Bricks().size(), 6u);
  EXPECT_TRUE(site.blink->enabled());
  // The flash outlines the six bricks placed by the player.
  EXPECT_EQ(site.blink->renderers.size(), 6u);
  EXPECT_TRUE(burst->isPlaying()) << "the finished building gets its burst";
  EXPECT_FALSE(site.Board()->sceneObject().activeSelf());
  site.w.Seconds(0.25f);
  EXPECT_FALSE(site.blink->enabled());
  EXPECT_TRUE(site.w.log.Errors().empty());
}

TEST(StructureTest, OccupyingMatchesTheCopyItselfNotItsType) {
  Site site;
  Structure* s = site.Make(StructureType::Buildable, 3);
  site.w.Frames(2);
  StructureBlueprint* bp = site.Blueprint();
  Brick* lookalike = site.Carried(site.red);
  // Same mesh and colour as the slots, but not one of the blueprint's copies. A match by type
  // would wrongly take slot 0 here.
  bp->SetOccupied(lookalike, true);
  for (auto& slot : bp->Slots()) EXPECT_FALSE(slot.occupied);
  bp->SetOccupied(bp->Slots()[1].brick.Get(), true);
  EXPECT_TRUE(bp->Slots()[1].occupied);
  EXPECT_FALSE(bp->Slots()[0].occupied);
  Brick* next = nullptr;
  // Looking for a slot does go by type: slot 1 is taken, so the first open one is slot 0, handed
  // back through next.
  ASSERT_TRUE(s->TryGetNextBuildabeBrick(*lookalike, next));
  EXPECT_EQ(next, bp->Slots()[0].brick.Get());
}

TEST(StructureTest, SelectionCornersKeepTheirSizeWhateverTheAreaScale) {
  BrickWorld b;
  SceneObject* parent = b.w.Object("Structure", b.level);
  parent->transform().SetLocalScale({2, 2, 2});
  SceneObject* area = b.w.Object("Select", parent);
  area->transform().SetLocalScale({5, 1, 3});
  SceneObject* corner = b.w.Object("Corner", area);
  corner->transform().SetLocalScale({0.5f, 0.5f, 0.5f});
  auto* select = area->AddComponent<StructureSelect>();
  select->corners.push_back(corner->AddComponent<engine::SpriteRenderer>());
  b.w.Frame();
  EXPECT_EQ(corner->parent(), area);
  // The corner's own 0.5 times the structure's 2 gives 1; the area's 5, 1 and 3 must cancel out.
  // Along x the local scale has to become 0.1, as 2 * 5 * 0.1 = 1. The corner stays a child of the
  // area, so this is done by scaling, not by moving it to another parent.
  Vector3 world = corner->transform().lossyScale();
  EXPECT_NEAR(world.x, 1, 1e-5f);
  EXPECT_NEAR(world.y, 1, 1e-5f);
  EXPECT_NEAR(world.z, 1, 1e-5f);
}

}  // namespace
