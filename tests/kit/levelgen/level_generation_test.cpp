// The kit's excursion levels: the tier budget and the chain of tiles under a fixed seed, the two
// portals, the entrance that hides while its level exists, refusals that build nothing, and the
// level's content loaded from files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/content.h"
#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigid_body.h"
#include "kit/input/arcade_idle_mover.h"
#include "kit/levelgen/level_generation_trigger.h"
#include "kit/levelgen/level_generator.h"
#include "tests/kit/kit_world.h"

namespace Stackyard::LevelGeneration {
namespace {

using engine::SceneObject;
using engine::Vector3;

constexpr float TILE_STEP = 10;  // a tile's end point is this far along +z from its origin

// A world with a 4-tier level (groups named "T<tier>-<n>"), a level-end group set and a portal
// template; tiles are 10 long along +z, their centre 5 along, groups land within ±1 x and ±2 z
// of it, half a unit up.
class LevelWorld : public testing::KitWorld {
 public:
  // The asset gets a single entry in _datas, so level 0 is the one level that exists; the refusal
  // cases ask for 1 and -1 to go past either end. The entrance is a plain object with no trigger,
  // because these tests call the generator directly and look only at whether the entrance is
  // active.
  explicit LevelWorld(int tiers = 4) {
    SceneObject* tileT = Template("Tile");
    SceneObject* centre = Object("Centre", tileT);
    centre->transform().SetLocalPosition({0, 0, TILE_STEP / 2});
    SceneObject* end = Object("End", tileT);
    end->transform().SetLocalPosition({0, 0, TILE_STEP});
    Tile* tile = tileT->AddComponent<Tile>();
    tile->_spawnRange = {1, 2};
    tile->_centerPoint = &centre->transform();
    tile->_endPoint = &end->transform();
    tile->_heightOffsetForGroup = 0.5f;

    data = world.content().CreateAsset<LevelGeneratorData>("Level Generator Data");
    data->_tile = tile;
    // Two groups per tier leave a random choice inside the tier as well as between tiers. The tier
    // number is the second character of the name, which TiersOnTiles reads back, so this naming
    // holds for at most ten tiers.
    for (int k = 0; k < tiers; ++k) {
      SpawnableGroups tier;
      for (int n = 0; n < 2; ++n)
        tier.Groups.push_back(MakeGroup("T" + std::to_string(k) + "-" + std::to_string(n)));
      data->_spawnableGroups.push_back(tier);
    }
    data->_levelEndGroup.Groups = {MakeGroup("End-0"), MakeGroup("End-1")};

    SceneObject* portalT = Template("Portal");
    // The portal reacts to a body entering this box, so the collider has to be a trigger. It is 2
    // units wide, so a character placed exactly at the portal's position is well inside it.
    auto* c = portalT->AddComponent<engine::BoxCollider>();
    c->SetSize({2, 2, 2});
    c->SetTrigger(true);
    portal = portalT->AddComponent<Portal>();

    generator = world.content().CreateAsset<LevelGenerator>("Level Generator");
    generator->_datas = {data};
    generator->_townPortal = portal;
    entrance = Object("Entrance");
  }

  // The crate sits 1 above the group's origin. A group placed 0.5 above the tile's centre
  // therefore has its crate at 1.5, which the chain test uses to tell that a group's children were
  // copied with it.
  Group* MakeGroup(const std::string& name) {
    SceneObject* g = Template(name);
    Object("Crate", g)->transform().SetLocalPosition({0, 1, 0});
    return g->AddComponent<Group>();
  }

  // The kit's character: a kinematic body with a box and an ArcadeIdleMover.
  SceneObject* Character(Vector3 at) {
    SceneObject* o = Object("Character");
    o->transform().SetPosition(at);
    // A kinematic body is not moved by gravity or collisions, so the character stays exactly where
    // a test puts it and positions can be compared for equality.
    o->AddComponent<engine::RigidBody>()->SetKinematic(true);
    o->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    o->AddComponent<Input::ArcadeIdleMover>();
    return o;
  }
  // Setting the position alone triggers nothing: frames have to run for the physics to notice the
  // new overlap and for the portal or entrance to react. Checks placed right after this call rely
  // on both having happened.
  void Move(SceneObject* o, Vector3 at) {
    o->transform().SetPosition(at);
    Frames(2);
  }

  // Builds level 0 with the back portal 3 behind the start, so by default the portal stands at z
  // 97 and the first tile at z 100. The result is false when the generator refuses.
  bool Generate(int difficulty, int tileLength, Vector3 start = {0, 0, 100}) {
    return generator->Generate(0, difficulty, tileLength, start, {0, 0, -3}, entrance);
  }
  // Returns the tiles in the order they were laid, which the index arithmetic below depends on.
  // The back portal is in the same list but has no Tile, so it drops out; the null check skips
  // references whose object has been destroyed.
  std::vector<SceneObject*> Tiles() const {
    std::vector<SceneObject*> out;
    for (auto& o : generator->InstantiatedLevel())
      if (o && o->GetComponent<Tile>()) out.push_back(o.Get());
    return out;
  }
  // The one group on each tile between the start tile and the level-end tile.
  std::vector<SceneObject*> GroupsOnTiles() const {
    std::vector<SceneObject*> out;
    std::vector<SceneObject*> tiles = Tiles();
    // With 4 budget tiles there are 7 in all: 0 is the start, 1 to 4 carry tiers, 5 is the level
    // end and 6 holds the far portal. Writing i + 2 < size instead of i < size - 2 keeps the
    // unsigned size from wrapping when there are no tiles.
    for (size_t i = 1; i + 2 < tiles.size(); ++i)
      for (auto& child : tiles[i]->children())
        if (child->GetComponent<Group>()) out.push_back(child.get());
    return out;
  }
  std::vector<int> TiersOnTiles() const {
    std::vector<int> out;
    // "T2-1" gives 2. This relies on an instance keeping its template's name, and on a one-digit
    // tier.
    for (SceneObject* g : GroupsOnTiles()) out.push_back(g->name()[1] - '0');
    return out;
  }

  LevelGeneratorData* data;
  Portal* portal;
  LevelGenerator* generator;
  SceneObject* entrance;
};

// Replays the budget on the tiers that were laid: each tile must be the hardest tier exactly
// when the budget covered the hardest tier on every tile still to come.
void ExpectBudgetFollowed(const std::vector<int>& tiers, int maxLevel, int difficulty) {
  // Budget 10 over 4 tiles with hardest tier 3: 12 is more than 10, so the first must be easier.
  // If it is 2, then 9 > 8 and the second must be easier too; if that is 1, then 6 <= 7 and the
  // third must be 3, and 3 <= 4 makes the last one 3 as well.
  int budget = difficulty;
  int remaining = static_cast<int>(tiers.size());
  for (size_t i = 0; i < tiers.size(); ++i, --remaining) {
    // Once this holds it holds to the end, since a hardest tile takes maxLevel from both sides.
    // The budget may go below zero, which only keeps the easier branch in force. With a single
    // tier and a negative budget the two expectations below would contradict each other, so the
    // one-tier test compares the tiers directly.
    if (maxLevel * remaining <= budget)
      EXPECT_EQ(tiers[i], maxLevel) << "tile " << i << ", budget " << budget;
    else
      EXPECT_LT(tiers[i], maxLevel) << "tile " << i << ", budget " << budget;
    EXPECT_GE(tiers[i], 0);
    budget -= tiers[i];
  }
}

// Runs `call` in OnEnable: on an entrance, each time it is shown again.
class WhenShown : public engine::Behaviour {
  ENGINE_TYPE_NAMED(WhenShown, "Tests.Kit.WhenShown", engine::Behaviour)
 public:
  // Nothing is described for loading, because `call` is a function that only test code can set.
  static void Describe(engine::TypeBuilder<WhenShown>&) {}
  std::function<void()> call;

 protected:
  void OnEnable() override {
    // The component may be enabled before a test has assigned `call`, and invoking an empty
    // std::function throws.
    if (call) call();
  }
};

TEST(KitLevelGeneration, TheTierBudgetDecidesEachTilesTier) {
  struct Case {
    int difficulty, tileLength;
  };
  // 12 covers the hardest tier on all 4 tiles; 10 runs short at first; 0 never covers it and
  // goes negative; a large budget on a long level stays all hardest.
  for (Case c : {Case{12, 4}, Case{10, 4}, Case{0, 6}, Case{100, 8}}) {
    // The easier tiers are drawn at random, so one seed could satisfy the rule by luck. Repeating
    // over 20 seeds checks the rule on many different draws while each failure stays reproducible.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE("difficulty " + std::to_string(c.difficulty) + ", seed " + std::to_string(seed));
      LevelWorld w;
      // Seeded after the world is built, directly before the level is generated, so that nothing
      // done during setup can use up draws and shift the sequence.
      engine::Random::Seed(seed);
      ASSERT_TRUE(w.Generate(c.difficulty, c.tileLength));
      std::vector<int> tiers = w.TiersOnTiles();
      ASSERT_EQ(tiers.size(), static_cast<size_t>(c.tileLength));
      ExpectBudgetFollowed(tiers, 3, c.difficulty);
      // Only 12 over 4 tiles (12 >= 12) and 100 over 8 (100 >= 24) get here. For them nothing is
      // left to chance and the whole layout is known in advance.
      if (c.difficulty >= 3 * c.tileLength) {
        EXPECT_EQ(tiers, std::vector<int>(static_cast<size_t>(c.tileLength), 3));
      }
    }
  }
}

TEST(KitLevelGeneration, AShortBudgetSwitchesToTheHardestTierOnceItCoversTheRest) {
  // Budget 10 over 4 tiles: the first tile draws below the hardest; some seed lays a later tile
  // of the hardest tier after a draw (e.g. 2, 1 → budget 7 ≥ 3 × 2).
  bool switched = false;
  // The loop ends at the first seed that shows the switch. Under the budget rule even the
  // costliest easier draws lead to it: 2 and then 2 leave 6, which covers 3 × 2 for the last two
  // tiles.
  for (uint32_t seed = 1; seed <= 40 && !switched; ++seed) {
    LevelWorld w;
    engine::Random::Seed(seed);
    ASSERT_TRUE(w.Generate(10, 4));
    std::vector<int> tiers = w.TiersOnTiles();
    ASSERT_EQ(tiers.size(), 4u);
    // Holds for every seed, because the hardest tier on all four tiles would cost 12 and the
    // budget is 10.
    EXPECT_LT(tiers[0], 3);
    for (size_t i = 1; i < tiers.size(); ++i) switched = switched || tiers[i] == 3;
  }
  EXPECT_TRUE(switched);
}

TEST(KitLevelGeneration, ASeedReproducesTheLevel) {
  // Each call uses its own world, so the two runs share nothing but the seed. The strings hold the
  // group's name and its world x and z, which covers the tier, the choice within the tier and the
  // random offset.
  auto layout = [](uint32_t seed) {
    LevelWorld w;
    engine::Random::Seed(seed);
    w.Generate(5, 5);
    std::vector<std::string> out;
    for (SceneObject* g : w.GroupsOnTiles()) {
      Vector3 p = g->transform().position();
      out.push_back(g->name() + "@" + std::to_string(p.x) + "," + std::to_string(p.z));
    }
    return out;
  };
  EXPECT_EQ(layout(42), layout(42));
  // This also protects the line above: if generation failed, both layouts would be empty and
  // equal, and the comparison for 42 would pass without having shown anything.
  EXPECT_NE(layout(42), layout(43));
}

TEST(KitLevelGeneration, TilesFormAChainWithTheLevelEndAndTheFarPortalLast) {
  // Length 0 is a valid level: it still has the start tile, the level-end tile and the portal
  // tile, and simply no budget tiles between them.
  for (int tileLength : {0, 1, 4}) {
    SCOPED_TRACE("tileLength " + std::to_string(tileLength));
    LevelWorld w;
    engine::Random::Seed(3);
    // All three coordinates differ from zero, so a tile, group or portal that ignored one axis of
    // the start point would be found out.
    const Vector3 start{2, 1, 100};
    ASSERT_TRUE(w.Generate(3, tileLength, start));
    // The back portal comes first, at the start plus its offset, and only removes the level.
    const auto& made = w.generator->InstantiatedLevel();
    // One back portal plus tileLength + 3 tiles. Groups and the far portal are children of their
    // tiles and are not listed on their own, so length 4 gives 8 entries.
    ASSERT_EQ(made.size(), static_cast<size_t>(tileLength) + 4);
    Portal* back = made[0]->GetComponent<Portal>();
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->ShouldTeleport());
    EXPECT_EQ(back->Generator(), w.generator);
    EXPECT_EQ(back->transform().position(), (Vector3{2, 1, 97}));

    std::vector<SceneObject*> tiles = w.Tiles();
    ASSERT_EQ(tiles.size(), static_cast<size_t>(tileLength) + 3);
    for (size_t i = 0; i < tiles.size(); ++i) {
      EXPECT_EQ(tiles[i]->transform().position(),
                (Vector3{2, 1, 100 + TILE_STEP * static_cast<float>(i)}));
      EXPECT_EQ(tiles[i]->transform().rotation(), engine::Quaternion::Identity());
    }
    // Looks for both kinds of content on every tile, so a portal on a middle tile or a group on
    // the last one would be counted as well. The Centre and End markers are children too, but have
    // neither component.
    auto groupsOn = [](SceneObject* tile) {
      std::vector<SceneObject*> out;
      for (auto& child : tile->children())
        if (child->GetComponent<Group>() || child->GetComponent<Portal>())
          out.push_back(child.get());
      return out;
    };
    EXPECT_TRUE(groupsOn(tiles[0]).empty()) << "the start tile carries nothing";
    for (size_t i = 1; i + 1 < tiles.size(); ++i) {
      std::vector<SceneObject*> on = groupsOn(tiles[i]);
      ASSERT_EQ(on.size(), 1u) << "tile " << i;
      // The level-end tile is the last but one. With length 1 there are 4 tiles, so tile 1 must
      // carry a "T" group and tile 2 an "End-" group.
      const bool levelEnd = i + 2 == tiles.size();
      // rfind with position 0 can match only at the very start of the name, so a result of 0 means
      // the name has this prefix.
      EXPECT_EQ(on[0]->name().rfind(levelEnd ? "End-" : "T", 0), 0u) << on[0]->name();
      // Within the spawn range of the centre, raised by the height offset, facing back.
      const Vector3 centre = tiles[i]->transform().position() + Vector3{0, 0, TILE_STEP / 2};
      const Vector3 p = on[0]->transform().position();
      EXPECT_LE(std::abs(p.x - centre.x), 1.0f);
      EXPECT_LE(std::abs(p.z - centre.z), 2.0f);
      EXPECT_FLOAT_EQ(p.y, centre.y + 0.5f);
      EXPECT_LT(engine::Quaternion::Angle(on[0]->transform().rotation(),
                                          engine::Quaternion::Euler(0, 180, 0)),
                0.01f);
      // The group's own content came along at its place in the group.
      ASSERT_EQ(on[0]->childCount(), 1u);
      EXPECT_FLOAT_EQ(on[0]->children()[0]->transform().position().y, centre.y + 1.5f);
    }
    std::vector<SceneObject*> last = groupsOn(tiles.back());
    ASSERT_EQ(last.size(), 1u);
    Portal* far = last[0]->GetComponent<Portal>();
    ASSERT_NE(far, nullptr);
    EXPECT_TRUE(far->ShouldTeleport());
    EXPECT_EQ(far->Generator(), w.generator);
    // Unlike the groups, the far portal gets no random offset: it stands exactly over the centre
    // of its tile, raised by the same 0.5.
    EXPECT_EQ(far->transform().position(),
              (tiles.back()->transform().position() + Vector3{0, 0.5f, TILE_STEP / 2}));
  }
}

TEST(KitLevelGeneration, OneTierGivesThatTierWhateverTheBudget) {
  // With one tier the hardest is tier 0. A budget of -5 does not cover even that, and there is no
  // easier tier to draw from, so the generator must still settle on 0 instead of picking from an
  // empty range.
  for (int difficulty : {-5, 0, 3}) {
    LevelWorld w(/*tiers=*/1);
    ASSERT_TRUE(w.Generate(difficulty, 3));
    EXPECT_EQ(w.TiersOnTiles(), (std::vector<int>{0, 0, 0}));
  }
}

TEST(KitLevelGeneration, TheFarPortalTakesTheCharacterHomeAndRemovesTheLevel) {
  LevelWorld w;
  // Far from both portals and the entrance, so nothing reacts to the character until the test
  // moves it.
  SceneObject* character = w.Character({50, 0, 0});
  w.Frames(2);
  ASSERT_TRUE(w.Generate(6, 2));
  EXPECT_FALSE(w.entrance->activeSelf());
  // A copy, because the generator's own list is emptied when the level goes. The copied references
  // do not keep the objects alive; they turn false once an object is destroyed, which the loop
  // below checks.
  std::vector<engine::Ref<SceneObject>> made = w.generator->InstantiatedLevel();
  w.Frames(2);

  Portal* far = w.Tiles().back()->GetComponentInChildren<Portal>();
  ASSERT_NE(far, nullptr);
  w.Move(character, far->transform().position());
  // The character is placed at the world origin, although it came from x 50: the portal does not
  // return it to where it was before the level.
  EXPECT_EQ(character->transform().position(), (Vector3{0, 0, 0}));
  EXPECT_FALSE(w.generator->HasLevel());
  for (auto& o : made) EXPECT_FALSE(o) << "a level object outlived the level";
  EXPECT_TRUE(w.entrance->activeSelf());
}

TEST(KitLevelGeneration, TheBackPortalRemovesTheLevelWhereTheCharacterStands) {
  LevelWorld w;
  SceneObject* character = w.Character({50, 0, 0});
  // It has the same kind of body and the same box as the character, so the missing mover is the
  // only difference that can explain why the portal ignores it.
  SceneObject* bystander = w.Object("Bystander");  // a body without the kit's mover
  bystander->transform().SetPosition({60, 0, 0});
  bystander->AddComponent<engine::RigidBody>()->SetKinematic(true);
  bystander->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  w.Frames(2);
  ASSERT_TRUE(w.Generate(6, 2));
  w.Frames(2);

  const Vector3 backAt = w.generator->InstantiatedLevel()[0]->transform().position();
  w.Move(bystander, backAt);
  EXPECT_TRUE(w.generator->HasLevel()) << "only the kit's character uses a portal";
  EXPECT_EQ(bystander->transform().position(), backAt);

  w.Move(character, backAt);
  // The position is unchanged because this portal has ShouldTeleport false; removing the level is
  // all it does.
  EXPECT_EQ(character->transform().position(), backAt);
  EXPECT_FALSE(w.generator->HasLevel());
  EXPECT_TRUE(w.generator->InstantiatedLevel().empty());
  EXPECT_TRUE(w.Tiles().empty());
  EXPECT_TRUE(w.entrance->activeSelf());
}

TEST(KitLevelGeneration, TheEntranceBuildsItsLevelAndShowsAgainOnceItIsRemoved) {
  LevelWorld w;
  SceneObject* entrance = w.Station("Level Entrance", {0, 0, 20});
  // The starting point is a child of the entrance but is placed by world position, 10 beyond it.
  // The first tile must use that world position, and the back portal stands 2 before it, at z 28.
  SceneObject* start = w.Object("Start", entrance);
  start->transform().SetPosition({0, 0, 30});
  auto* trigger = entrance->AddComponent<LevelGenerationTrigger>();
  trigger->_levelGenerator = w.generator;
  trigger->_levelStartingPoint = &start->transform();
  trigger->_backPortalSpawnPoint = {0, 0, -2};
  trigger->_difficulty = 4;
  trigger->_tileLength = 3;
  SceneObject* character = w.Character({0, 0, 0});
  w.Frames(2);
  ASSERT_FALSE(w.generator->HasLevel());

  w.Move(character, {0, 0, 20});
  ASSERT_TRUE(w.generator->HasLevel());
  EXPECT_FALSE(entrance->activeSelf());
  EXPECT_EQ(w.generator->LevelEntrance(), entrance);
  // Three budget tiles plus the start, level-end and portal tiles.
  EXPECT_EQ(w.Tiles().size(), 6u);
  EXPECT_EQ(w.Tiles()[0]->transform().position(), (Vector3{0, 0, 30}));
  EXPECT_EQ(w.generator->InstantiatedLevel()[0]->transform().position(), (Vector3{0, 0, 28}));

  // Off the entrance first: one shown again around the character counts as entering it.
  w.Move(character, {0, 0, 0});
  // The level is removed directly here, not through a portal, so that the character's position
  // stays under the test's control.
  w.generator->DestroyLevel();
  w.Frames(1);
  EXPECT_TRUE(entrance->activeSelf());
  EXPECT_TRUE(w.Tiles().empty());
  // Entering again builds a new level.
  w.Move(character, {0, 0, 20});
  EXPECT_TRUE(w.generator->HasLevel());
  EXPECT_EQ(w.Tiles().size(), 6u);
}

TEST(KitLevelGeneration, ASecondLevelJoinsTheFirstAndOneRemovalShowsBothEntrances) {
  LevelWorld w;
  SceneObject* second = w.Object("Second Entrance");
  ASSERT_TRUE(w.Generate(0, 1, {0, 0, 100}));
  // The same generator is asked again while its first level still stands. The new objects are
  // added to its list, giving 5 entries for length 1 and 6 for length 2, and it has to remember
  // both entrances.
  ASSERT_TRUE(w.generator->Generate(0, 0, 2, {0, 0, 300}, {0, 0, -3}, second));
  EXPECT_EQ(w.generator->InstantiatedLevel().size(), 5u + 6u);
  EXPECT_FALSE(w.entrance->activeSelf());
  EXPECT_FALSE(second->activeSelf());

  w.generator->DestroyLevel();
  w.Frames(1);
  EXPECT_TRUE(w.Tiles().empty());
  EXPECT_TRUE(w.entrance->activeSelf()) << "the first entrance would stay hidden for good";
  EXPECT_TRUE(second->activeSelf());
}

TEST(KitLevelGeneration, ALevelThatCannotBeBuiltBuildsNothingAndKeepsTheEntrance) {
  // Each case gets a fresh world, and `spoil` breaks one thing in it before Generate is called.
  // The lambdas capture nothing, which is what lets them convert to a plain function pointer.
  // `expected` is only a fragment of the message, so its other wording can change.
  struct Case {
    const char* what;
    int level;
    void (*spoil)(LevelWorld&);
    const char* expected;
  };
  const Case cases[] = {
      {"no such level", 1, [](LevelWorld&) {}, "level 1 does not exist"},
      {"negative level", -1, [](LevelWorld&) {}, "level -1 does not exist"},
      {"empty tier", 0, [](LevelWorld& w) { w.data->_spawnableGroups[2].Groups.clear(); },
       "tier 2) has no groups"},
      {"no tiers", 0, [](LevelWorld& w) { w.data->_spawnableGroups.clear(); },
       "no difficulty tier"},
      {"no level end", 0, [](LevelWorld& w) { w.data->_levelEndGroup.Groups.clear(); },
       "_levelEndGroup has no groups"},
      {"no portal", 0, [](LevelWorld& w) { w.generator->_townPortal = nullptr; }, "_townPortal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelWorld w;
    c.spoil(w);
    EXPECT_FALSE(w.generator->Generate(c.level, 4, 3, {0, 0, 100}, {0, 0, -3}, w.entrance));
    EXPECT_TRUE(w.entrance->activeSelf());
    EXPECT_TRUE(w.generator->InstantiatedLevel().empty());
    // The portal template is not counted by FindAll, so anything found here would be an instance
    // that the refused call had made before it gave up.
    EXPECT_TRUE(w.world.FindAll<Portal>().empty());
    // Exactly one error: a refusal has to be reported, but one cause must not produce a series of
    // messages. The message also has to name the generator asset, which is how its user finds what
    // to correct.
    ASSERT_EQ(w.log.Errors().size(), 1u);
    EXPECT_NE(w.log.Errors()[0].find("Level Generator"), std::string::npos) << w.log.Errors()[0];
    EXPECT_NE(w.log.Errors()[0].find(c.expected), std::string::npos) << w.log.Errors()[0];
  }
}

// The usual test settings, except that content is read from the kit's own test directory, whose
// path is the macro KIT_TEST_CONTENT_DIR.
engine::WorldSettings KitContent() {
  auto s = engine::testing::TestWorld::DefaultSettings();
  s.contentRoot = KIT_TEST_CONTENT_DIR;
  return s;
}

TEST(KitLevelGeneration, AnEntranceFromContentBuildsItsLevelAndTheFarPortalEndsIt) {
  // The types are registered before the world loads anything, because the scene and asset files
  // refer to component and asset types that have to be known by then.
  RegisterKitTypes();
  engine::RegisterPhysicsTypes();
  engine::testing::TestWorld t(KitContent());
  t.world.LoadScene("KitLevel");
  t.Frames(1);
  auto* trigger = t.world.FindFirst<LevelGenerationTrigger>();
  ASSERT_NE(trigger, nullptr);
  LevelGenerator* generator = trigger->_levelGenerator.Get();
  ASSERT_NE(generator, nullptr);
  ASSERT_EQ(generator->_datas.size(), 1u);
  // The highest tier index, not the number of tiers: 1 means that the file defines tiers 0 and 1.
  EXPECT_EQ(generator->_datas[0]->MaxLevel(), 1);

  SceneObject* character = t.Object("Character");
  character->AddComponent<engine::RigidBody>()->SetKinematic(true);
  character->AddComponent<engine::BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
  character->AddComponent<Input::ArcadeIdleMover>();
  // The character starts outside the entrance and gets two frames there, so that the move to z 5
  // is a real entry.
  character->transform().SetPosition({-20, 0, 0});
  t.Frames(2);
  character->transform().SetPosition({0, 0, 5});
  t.Frames(2);
  ASSERT_TRUE(generator->HasLevel());
  EXPECT_FALSE(trigger->sceneObject().activeSelf());
  // Budget 3 covers the hard tier on all 3 tiles: start, 3 hard, finish, portal, 8 long each.
  std::vector<SceneObject*> tiles;
  for (auto& o : generator->InstantiatedLevel())
    if (o->GetComponent<Tile>()) tiles.push_back(o.Get());
  ASSERT_EQ(tiles.size(), 6u);
  for (size_t i = 0; i < tiles.size(); ++i)
    EXPECT_EQ(tiles[i]->transform().position(), (Vector3{0, 0, 15 + 8 * static_cast<float>(i)}));
  for (size_t i = 1; i <= 3; ++i) EXPECT_NE(tiles[i]->GetComponentInChildren<Group>(), nullptr);
  EXPECT_EQ(tiles[1]->GetComponentInChildren<Group>()->sceneObject().name(), "Group hard");
  EXPECT_EQ(tiles[4]->GetComponentInChildren<Group>()->sceneObject().name(), "Group finish");
  EXPECT_EQ(generator->InstantiatedLevel()[0]->transform().position(), (Vector3{3, 0, 15}));

  Portal* far = tiles.back()->GetComponentInChildren<Portal>();
  ASSERT_NE(far, nullptr);
  character->transform().SetPosition(far->transform().position());
  t.Frames(2);
  EXPECT_EQ(character->transform().position(), (Vector3{0, 0, 0}));
  EXPECT_FALSE(generator->HasLevel());
  EXPECT_TRUE(trigger->sceneObject().activeSelf());
  // Calling front() on an empty list would be invalid, but gtest evaluates the streamed part only
  // when the expectation fails, and then there is at least one error.
  EXPECT_TRUE(t.log.Errors().empty()) << t.log.Errors().front();
}

TEST(KitLevelGeneration, DataThatCannotMakeALevelIsALoadErrorNamingTheFile) {
  RegisterKitTypes();
  engine::testing::TestWorld t(KitContent());
  // Written as try and catch instead of EXPECT_THROW because the text matters: it must name both
  // the file and the tier at fault.
  try {
    t.world.content().LoadAsset<LevelGeneratorData>("levelgen/empty_tier.asset.json");
    FAIL() << "loaded a level whose tier 1 has no groups";
  } catch (const engine::ContentError& e) {
    std::string text = e.what();
    EXPECT_NE(text.find("levelgen/empty_tier.asset.json"), std::string::npos) << text;
    EXPECT_NE(text.find("tier 1) has no groups"), std::string::npos) << text;
  }
}

// Showing the entrances again runs their hooks. One that builds a level there and then gets the
// next level: the removal under way takes only the old one and leaves the new one's entrance
// hidden.
TEST(KitLevelGeneration, ALevelBuiltWhileTheEntrancesAreShownAgainIsLeftStanding) {
  LevelWorld w;
  SceneObject* second = w.Object("Second entrance");
  SceneObject* third = w.Object("Third entrance");
  ASSERT_TRUE(w.Generate(0, 1));
  ASSERT_TRUE(w.generator->Generate(0, 0, 1, {0, 0, 200}, {0, 0, -3}, second));
  // Copied before the removal, so the old objects can be followed separately from those that the
  // hook adds to the generator's list meanwhile.
  std::vector<engine::Ref<SceneObject>> old(w.generator->InstantiatedLevel());
  bool built = false;
  // The entrance is already hidden by the first level, so adding the component here does not run
  // the hook yet. It first runs inside DestroyLevel, when the entrance is shown again. The flag
  // limits it to one new level.
  w.entrance->AddComponent<WhenShown>()->call = [&] {
    if (built) return;
    built = true;
    w.generator->Generate(0, 0, 1, {0, 0, 300}, {0, 0, -3}, third);
  };
  w.generator->DestroyLevel();
  w.Frame();
  EXPECT_TRUE(w.entrance->activeSelf());
  EXPECT_TRUE(second->activeSelf());
  EXPECT_FALSE(third->activeSelf());
  for (auto& o : old) EXPECT_FALSE(o);
  // The removal must not clear what the hook has just recorded. The new level is complete, with 1
  // + 3 tiles, and the second DestroyLevel below can still end it and show its entrance.
  EXPECT_EQ(w.generator->LevelEntrance(), third);
  EXPECT_EQ(w.Tiles().size(), 4u);
  w.generator->DestroyLevel();
  w.Frame();
  EXPECT_TRUE(third->activeSelf());
  EXPECT_FALSE(w.generator->HasLevel());
}

}  // namespace
}  // namespace Stackyard::LevelGeneration
