// Content files: templates with nested instances and overrides, assets, scenes, and the errors
// that name the file, the place and the reason.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/engine/core/test_types.h"
#include "tests/testing/test_world.h"

namespace engine {
namespace {

using testing::Holder;
using testing::Settings;
using testing::TestWorld;

// Relative paths such as "templates/tower.template.json" in the tests below are looked up under
// this content root; the other settings stay at the test defaults.
WorldSettings Fixture() {
  WorldSettings s = TestWorld::DefaultSettings();
  s.contentRoot = TEST_CONTENT_DIR;
  return s;
}

// GoogleTest builds a new fixture object for each test, so every test gets its own world. Nothing
// loaded, cached or recorded as an error in one test carries over to the next.
class ContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Content files refer to component and asset types by name, so the types are touched here,
    // after the world member is built but before a test body loads anything.
    Holder::StaticType();
    Settings::StaticType();
    testing::Probe::StaticType();
    testing::Ranged::StaticType();
  }
  TestWorld w{Fixture()};
};

TEST_F(ContentTest, TemplateWithNestedInstancesOverridesAndLocalReferences) {
  SceneObject* tower = w.world.content().LoadTemplate("templates/tower.template.json");
  // Fatal on a mismatch, because child(1) below relies on there being three children.
  ASSERT_EQ(tower->childCount(), 3u);
  EXPECT_FALSE(tower->activeInHierarchy());  // templates never come to life
  SceneObject* base = tower->Find("Base");
  SceneObject* top = tower->Find("Top");
  ASSERT_TRUE(base && top);
  EXPECT_EQ(tower->child(1)->name(), "brick");  // unnamed instance keeps the template's name
  EXPECT_EQ(base->layer(), 10);
  auto* th = tower->GetComponent<Holder>();
  // A reference can lead to a component inside a nested instance as well as to an object: "other"
  // holds the Holder of Top, while the two targets hold objects.
  EXPECT_EQ(th->other.Get(), top->GetComponent<Holder>());
  EXPECT_EQ(th->targets[0].Get(), base);
  EXPECT_EQ(th->targets[1].Get(), top);
  EXPECT_EQ(th->pair.a, 4);
  EXPECT_EQ(th->pair.link.Get(), base);
  // Top and Base are separate instances, so the count of 9 on one must not show up on the other,
  // which has 2.
  EXPECT_EQ(top->GetComponent<Holder>()->count, 9);
  EXPECT_EQ(base->GetComponent<Holder>()->count, 2);
  EXPECT_EQ(base->GetComponent<Holder>()->mode, testing::Mode::Busy);
  // Each instance's reference points into its own copy of the brick.
  EXPECT_EQ(top->GetComponent<Holder>()->target.Get(), top->Find("Mesh"));
  EXPECT_EQ(top->Find("Mesh")->transform().localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(base->Find("Mesh")->transform().localScale(), (Vector3{0.5f, 0.5f, 1}));
  EXPECT_NEAR(top->transform().localEulerAngles().y, 90, 1e-3);
  // Loaded once per world.
  EXPECT_EQ(w.world.content().LoadTemplate("templates/tower.template.json"), tower);
}

TEST_F(ContentTest, AssetsLoadOnceWithEditingRulesApplied) {
  auto* s = w.world.content().LoadAsset<Settings>("assets/settings.asset.json");
  EXPECT_EQ(s->speed, 0);  // clamped by its rule
  EXPECT_EQ(s->name(), "settings");
  EXPECT_EQ(s->path(), "assets/settings.asset.json");
  EXPECT_EQ(s->enabledCount, 1);
  // The asset's reference and a direct load must give the same pointer: the brick template is
  // shared within the world, not loaded again for each user.
  EXPECT_EQ(s->spawn.Get(), w.world.content().LoadTemplate("templates/brick.template.json"));
  EXPECT_EQ(w.world.content().LoadAsset<Settings>("assets/settings.asset.json"), s);
  EXPECT_EQ(w.world.content().FindAssets<Settings>().size(), 1u);
}

// The list is indexed by hierarchy order: 0 is Game, 1 is Tower, 2 to 4 are its bricks and 5 is
// the lamp. The size check is fatal because those indexes depend on it.
TEST_F(ContentTest, SceneLoadWiresAuthoredEventsAcrossObjects) {
  w.world.LoadScene("Test");
  EXPECT_EQ(w.world.activeScene().name(), "Test");
  auto holders = FindAll<Holder>();
  // Game, Tower and its three bricks, the disabled lamp: active objects in hierarchy order.
  ASSERT_EQ(holders.size(), 6u);
  Holder* game = holders[0];
  Holder* tower = holders[1];
  EXPECT_EQ(game->settings->speed, 0);
  EXPECT_EQ(tower->sceneObject().transform().position(), (Vector3{10, 0, 0}));
  EXPECT_EQ(tower->runtime, 0);
  EXPECT_TRUE(tower->IsLive());
  EXPECT_FALSE(holders[5]->IsLive());  // "enabled": false
  // One raise has two effects that were set up in the scene file: Tower is bumped by 5, and the
  // lamp's object, active until now, is switched off.
  game->onFire.Invoke();
  EXPECT_EQ(tower->bumps, 5);
  EXPECT_FALSE(holders[5]->sceneObject().activeSelf());
}

// The load takes two frames. After the first, progress reads 0.9 and the old scene is still
// active; the second installs the new scene and completes the operation.
TEST_F(ContentTest, AsyncSceneLoadReportsProgressAndReplacesTheScene) {
  w.world.LoadScene("Test");
  auto kept = w.Object("kept");
  kept->KeepAcrossSceneLoads();
  auto op = w.world.LoadSceneAsync("Other");
  EXPECT_FALSE(op->isDone());
  w.Frame();
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_EQ(w.world.activeScene().name(), "Test");
  w.Frame();
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(w.world.activeScene().name(), "Other");
  EXPECT_TRUE(FindAll<Holder>().empty());
  // The kept object was given no component here, so this one Probe comes from the new scene.
  EXPECT_EQ(FindAll<testing::Probe>().size(), 1u);
  EXPECT_TRUE(Ref<SceneObject>(kept));  // survived
}

struct BadCase {
  const char* file;
  const char* expected;  // fragment of the message, after the file name
};

// GoogleTest finds this overload by argument type and prints the file name for a failing case,
// instead of the bytes of the struct.
void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.file;
}

// Adds the parameter to the content fixture, so each bad file is loaded into a world of its own.
class ContentErrorTest : public ContentTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(ContentErrorTest, NamesTheFileThePlaceAndTheReason) {
  const BadCase& c = GetParam();
  std::string path = std::string("bad/") + c.file;
  // Caught by hand rather than with EXPECT_THROW because the text is checked too. An exception of
  // another type leaves the body and GoogleTest reports it as a failure.
  try {
    w.world.content().LoadTemplate(path);
    FAIL() << "loading " << path << " should fail";
  } catch (const ContentError& e) {
    std::string message = e.what();
    // With start position 0, rfind can match only at the beginning, so the message has to start
    // with the path that was asked for. The expected fragment may stand anywhere.
    EXPECT_EQ(message.rfind(path, 0), 0u) << message;
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
  }
}

// Several cases guard against values changing silently. The layer 4294967307 is 2^32 + 11, which
// would become 11 if cut to 32 bits. 1e+308 fits a double but not a float. 1.00000002e+30 is how
// the float nearest to 1e30 prints with nine digits. The two depth cases meet separate limits: 32
// levels of children and 128 levels of JSON nesting.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentErrorTest,
    ::testing::Values(
        BadCase{"unknown_type.template.json", "components[0]: unknown component type \"Holdr\""},
        BadCase{"unknown_field.template.json",
                "components[0].cuont: unknown field \"cuont\" of Holder"},
        BadCase{"wrong_type.template.json",
                "components[0].count: expected a whole number, got text"},
        BadCase{"dangling.template.json",
                "components[0].target: no object or component has the id \"nowhere\""},
        BadCase{"bad_enum.template.json", "unknown value \"Sleepy\"; expected one of Calm, Busy"},
        BadCase{"broken.template.json", "not valid JSON"},
        BadCase{"cycle_a.template.json", "refers to itself"},
        BadCase{"object_key.template.json", "children[0].nmae: unknown object key \"nmae\""},
        BadCase{"missing_nested.template.json", "bad/missing.template.json: cannot open the file"},
        BadCase{"ref_wrong_kind.template.json", "\"plain\" has no Holder"},
        BadCase{"not_there.template.json", "cannot open the file"},
        BadCase{"bad_action.template.json",
                "components[0].onFire[0].target: Holder has no action \"Bmup\""},
        BadCase{"huge_number.template.json", "line 1, column 69: a number is out of range"},
        BadCase{"wide_layer.template.json",
                "layer: the whole number 4294967307 is outside -2147483648 to 2147483647"},
        BadCase{"fraction.template.json", "components[0].count: expected a whole number, got 2.5"},
        BadCase{"big_count.template.json", "count: the whole number 9999999999 is outside"},
        BadCase{"float_overflow.template.json",
                "pair.b: the number 1e+308 is too large for this field"},
        BadCase{"enum_number.template.json", "mode: the value 7 is not one of this field's values"},
        BadCase{
            "far_position.template.json",
            "position: the value 1.00000002e+30 is outside the valid range -1000000 to 1000000"},
        BadCase{"out_of_range.template.json",
                "components[0].extent: the value -2 is outside the valid range 0 to 100"},
        BadCase{"out_of_range_list.template.json",
                "steps: the value 300 is outside the valid range -5 to 255"},
        BadCase{"out_of_range_struct.template.json",
                "lens.angle: the value 0 is outside the valid range 1 to 179"},
        BadCase{"deep_children.template.json", "children are nested more than 32 levels deep"},
        BadCase{"deep_json.template.json",
                "line 1, column 190: lists and objects are nested more than 128 deep"}),
    [](const ::testing::TestParamInfo<BadCase>& info) {
      // Test names may not contain dots, so the name is cut at the first one:
      // "unknown_type.template.json" becomes "unknown_type". The part before the dot must be
      // unique among the cases, since GoogleTest rejects duplicate names.
      std::string name = info.param.file;
      name = name.substr(0, name.find('.'));
      return name;
    });

TEST_F(ContentTest, AnAssetFileWithoutItsTypeNamesTheKey) {
  // Unlike in BadCase, the expected text here includes the file name and is matched from the start
  // of the message.
  const std::pair<const char*, const char*> cases[] = {
      {"bad/no_type.asset.json", "bad/no_type.asset.json: asset: missing; an asset file is {"},
      {"bad/type_number.asset.json",
       "bad/type_number.asset.json: asset: expected the name of an asset type, got number"}};
  for (auto [file, expected] : cases) {
    try {
      w.world.content().LoadAsset<Settings>(file);
      // Does not return from the test as FAIL would, so the remaining file is still tried.
      ADD_FAILURE() << "loading " << file << " should fail";
    } catch (const ContentError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
  }
}

// A successful load leaves the record empty, the first failure fills it, and a later failure does
// not replace it.
TEST_F(ContentTest, TheFirstErrorALoadLetsOutIsKeptForTheRun) {
  EXPECT_EQ(w.world.content().firstError(), "");
  w.world.content().LoadTemplate("templates/tower.template.json");
  EXPECT_EQ(w.world.content().firstError(), "");
  EXPECT_THROW(w.world.content().LoadTemplate("bad/missing_nested.template.json"), ContentError);
  // Kept as a copy, so the last check compares against the text as it was before the second
  // failure.
  const std::string first = w.world.content().firstError();
  // The outer file's message, which names the nested one.
  EXPECT_EQ(first.rfind("bad/missing_nested.template.json: ", 0), 0u) << first;
  EXPECT_NE(first.find("bad/missing.template.json: cannot open the file"), std::string::npos)
      << first;
  EXPECT_THROW(w.world.content().LoadTemplate("bad/broken.template.json"), ContentError);
  EXPECT_EQ(w.world.content().firstError(), first);
}

TEST_F(ContentTest, RangesHoldForWholeRangesAndSayWhichFieldHasOne) {
  const FieldInfo* size = testing::Ranged::StaticType().FindField("size");
  // Checks the field and both limits before they are dereferenced below.
  ASSERT_TRUE(size && size->min && size->max);
  EXPECT_EQ(*size->min, 0);
  EXPECT_EQ(*size->max, 10);
  EXPECT_FALSE(testing::Holder::StaticType().FindField("count")->min);
  // Range on a field that holds no numbers is a programming error, caught when described.
  TypeInfo info("Bogus", nullptr);
  // Describes into the local "Bogus" info, so the failed Range call is tried away from Holder's
  // own type description.
  TypeBuilder<testing::Holder> builder(info);
  EXPECT_THROW(builder.Field("target", &testing::Holder::target).Range(0, 1), std::logic_error);
}

// The failure must come before anything is unloaded. Counting the Holders shows that the objects
// are still there, six as after a normal load, and not just the scene's name.
TEST_F(ContentTest, ABadSceneLeavesTheLoadedSceneInPlace) {
  w.world.LoadScene("Test");
  EXPECT_THROW(w.world.LoadScene("NoSuchScene"), ContentError);
  EXPECT_EQ(w.world.activeScene().name(), "Test");
  EXPECT_EQ(FindAll<Holder>().size(), 6u);
}

}  // namespace
}  // namespace engine
