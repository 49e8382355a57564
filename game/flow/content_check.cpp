/*
 * Turns a content folder into a report in two passes. CheckContent first tries to load the asset,
 * template and scene files one by one, and a load that throws becomes an entry in the report
 * instead of ending the run. It then takes the levels named by the level lists and hands each to
 * CheckLevel, which compares totals over the whole level: coins against prices, and bricks held
 * against bricks wanted, matched by mesh and colour. ContentReport::ok and Print read only the
 * finished report, so they need no world.
 */
#include "game/flow/content_check.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <tuple>

#include "engine/core/content.h"
#include "engine/render/renderer.h"
#include "game/economy/chest.h"
#include "game/economy/coin.h"
#include "game/economy/price.h"
#include "game/flow/level_generator.h"
#include "game/player/player.h"
#include "game/shared/level.h"
#include "game/structures/brick.h"
#include "game/structures/instructions.h"
#include "game/structures/structure.h"
#include "game/structures/structure_blueprint.h"
#include "game/structures/structure_select.h"

namespace fs = std::filesystem;

namespace {

// Paths come back relative to `root` with forward slashes, sorted so that the report does not
// depend on the order the file system lists entries in. A root that cannot be opened sets `ec` and
// gives an empty list.
std::vector<std::string> FilesEndingIn(const fs::path& root, const std::string& suffix) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_regular_file() && rel.ends_with(suffix)) out.push_back(rel);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// A brick's type as authored: its mesh and its material's colour (what CompareBrick looks at
// once the brick lives).
struct BrickType {
  // An identity to compare, never to dereference: either a mesh's address or a primitive's number
  // plus 1. The 1 keeps primitive 0 apart from null, which stands for a brick without a
  // MeshFilter.
  const void* mesh;
  float r, g, b, a;
  // Lets a type be a key in std::map and std::set. Colours compare exactly, so the slightest
  // difference in one channel makes another type.
  bool operator<(const BrickType& o) const {
    return std::tie(mesh, r, g, b, a) < std::tie(o.mesh, o.r, o.g, o.b, o.a);
  }
};

// Without a renderer or material the colour stays white, so such a brick matches one with the same
// mesh and a white material.
BrickType TypeOf(const Brick& brick) {
  BrickType t{nullptr, 1, 1, 1, 1};
  if (auto* filter = brick.GetComponentInChildren<engine::MeshFilter>(true)) {
    t.mesh = filter->mesh
                 ? static_cast<const void*>(filter->mesh.Get())
                 : reinterpret_cast<const void*>(static_cast<uintptr_t>(filter->primitive) + 1);
    if (auto* renderer = filter->GetComponent<engine::MeshRenderer>();
        renderer && renderer->sharedMaterial) {
      engine::Color c = renderer->sharedMaterial->color;
      t = {t.mesh, c.r, c.g, c.b, c.a};
    }
  }
  return t;
}

// A type holds only a pointer and numbers, so a brick of that type lends its name to the message.
std::string Describe(const BrickType&, const Brick& example) {
  return "\"" + example.sceneObject().name() + "\"";
}

void CheckLevel(Level& level, ContentFinding& finding) {
  auto problem = [&](std::string text) { finding.problems.push_back(std::move(text)); };
  if (!level.GetComponentInChildren<Player>(true)) problem("there is no player in the level");

  // Summed in 64 bits: prices are up to 1e9 each, and a few of them overflow a 32-bit sum.
  int64_t coins = 0, price = 0;
  // A coin hanging under a price tag belongs to the tag and is not counted as money to collect.
  for (Coin* c : level.GetComponentsInChildren<Coin>(true))
    if (!c->GetComponentInParent<Price>(true)) ++coins;
  for (Chest* chest : level.GetComponentsInChildren<Chest>(true)) {
    coins += Chest::COIN_COUNT;
    const std::string name = chest->sceneObject().name();
    if (!chest->collider) problem("the chest \"" + name + "\" has no collider to be hit");
    if (!chest->chestCam) problem("the chest \"" + name + "\" has no camera (chestCam)");
  }

  // Bricks the level holds (piles and loose ones) against bricks its buildings want, by type.
  std::map<BrickType, int> held, wanted;
  std::map<BrickType, const Brick*> example;
  // Must be complete before the loop over all bricks below, which uses it to tell wanted bricks
  // from held ones. Being a set, it takes a brick once even when nested structures both find it.
  std::set<const Brick*> inBuildings;
  std::vector<Structure*> buildables;
  for (Structure* s : level.GetComponentsInChildren<Structure>(true)) {
    if (!s->Buildable()) continue;
    buildables.push_back(s);
    for (Brick* b : s->GetComponentsInChildren<Brick>(true)) {
      if (b->GetComponentInParent<StructureBlueprint>(true)) continue;  // a blueprint's own copy
      inBuildings.insert(b);
    }
  }
  for (Brick* b : level.GetComponentsInChildren<Brick>(true)) {
    if (!inBuildings.count(b) && b->destroyOnChop)
      continue;  // it shatters when chopped: never collected
    BrickType t = TypeOf(*b);
    // emplace keeps the first brick met of each type. It runs for each brick counted, so every key
    // in `wanted` has an example to name later.
    example.emplace(t, b);
    (inBuildings.count(b) ? wanted : held)[t]++;
  }

  for (Structure* s : buildables) {
    const std::string name = "\"" + s->sceneObject().name() + "\"";
    // A negative price counts as 0 so that it cannot hide another building's cost: 30 and -10 add
    // up to 30, not 20.
    price += std::max(s->price, 0);
    if (s->price < 1)
      problem(name + " costs " + std::to_string(s->price) +
              ": a price below 1 is never paid, so its blueprint never shows");
    auto* blueprint = s->GetComponentInChildren<StructureBlueprint>(true);
    if (!blueprint)
      problem(name + " has no blueprint (StructureBlueprint)");
    else if (!blueprint->sceneObject().activeSelf())
      problem(name + "'s blueprint \"" + blueprint->sceneObject().name() +
              "\" is authored inactive");
    if (!s->GetComponentInChildren<Price>(true)) problem(name + " has no price tag (Price)");
    if (!s->GetComponentInChildren<StructureSelect>(true))
      problem(name + " has no selection area (StructureSelect)");
    std::set<BrickType> types;
    int bricks = 0;
    // Going through inBuildings leaves out the blueprint's copies, so a building whose only bricks
    // are in its blueprint is still reported as having none.
    for (Brick* b : s->GetComponentsInChildren<Brick>(true))
      if (inBuildings.count(b)) {
        types.insert(TypeOf(*b));
        ++bricks;
      }
    if (bricks == 0) problem(name + " has no bricks to build");
    auto* board = s->GetComponentInChildren<Instructions>(true);
    if (!board)
      problem(name + " has no instruction board (Instructions)");
    else if (board->parts.empty() && !types.empty())
      problem(name + "'s instruction board has no row to show its " + std::to_string(types.size()) +
              " brick types on");
  }
  // Equal sums pass. Two chests and three loose coins hold 53, so prices of 30 and 23 are fine,
  // while 30 and 24 are reported.
  if (price > coins)
    problem("the prices add up to " + std::to_string(price) + " coins, but the level holds only " +
            std::to_string(coins) + " (its chests and the coins lying in it)");
  // Demand is pooled over all buildings: if two want 6 and 5 of a type and 10 are held, one
  // problem reports 11 against 10. Types held but not wanted are no problem.
  for (auto& [type, count] : wanted) {
    int have = held.count(type) ? held[type] : 0;
    if (have < count)
      problem("the buildings want " + std::to_string(count) + " bricks like " +
              Describe(type, *example[type]) + ", but the piles and loose bricks hold " +
              std::to_string(have));
  }
}

}  // namespace

bool ContentReport::ok() const {
  if (!files.empty()) return false;
  for (auto& l : levels)
    if (!l.problems.empty()) return false;
  return true;
}

void ContentReport::Print(std::ostream& out) const {
  int failed = 0;
  for (auto& l : levels) {
    out << "level " << l.subject << ": " << (l.problems.empty() ? "ok" : "FAILED") << "\n";
    for (auto& p : l.problems) out << "  - " << p << "\n";
    if (!l.problems.empty()) ++failed;
  }
  for (auto& f : files) {
    out << "file " << f.subject << ": FAILED\n";
    for (auto& p : f.problems) out << "  - " << p << "\n";
  }
  out << "content check: " << levels.size() << " levels, " << failed << " failed; " << files.size()
      << " files that do not load\n";
}

ContentReport CheckContent(engine::World& world) {
  ContentReport report;
  engine::Content& content = world.content();
  const fs::path root = content.root();
  // Each failure adds one entry with the exception's text, and the next file is still tried. Only
  // exceptions derived from std::exception are caught.
  auto attempt = [&](const std::string& path, auto&& load) {
    try {
      load();
    } catch (const std::exception& e) {
      report.files.push_back({path, {e.what()}});
    }
  };
  for (auto& path : FilesEndingIn(root, ".asset.json"))
    attempt(path, [&] { content.LoadAsset(path, engine::Asset::StaticType()); });
  for (auto& path : FilesEndingIn(root, ".template.json"))
    attempt(path, [&] { content.LoadTemplate(path); });
  for (auto& path : FilesEndingIn(root, ".scene.json")) {
    // ReadScene gets the bare name: "a/Town.scene.json" becomes "Town". The suffix has no slash,
    // so the file name always contains it whole and the resize cannot underflow.
    std::string name = fs::path(path).filename().string();
    name.resize(name.size() - std::string(".scene.json").size());
    attempt(path, [&] { content.ReadScene(name); });
  }

  // A level named twice, in one list or several, is checked once, at its first mention. Empty
  // references are passed over before they reach the set.
  std::set<const Level*> seen;
  for (LevelGenerator* list : content.FindAssets<LevelGenerator>()) {
    for (auto& ref : list->levels) {
      Level* level = ref.Get();
      if (!level || !seen.insert(level).second) continue;
      ContentFinding finding{level->sceneObject().name(), {}};
      CheckLevel(*level, finding);
      report.levels.push_back(std::move(finding));
    }
  }
  // Without this entry, a folder where nothing was found would leave both lists empty and ok()
  // would return true.
  if (report.levels.empty() && report.files.empty())
    report.files.push_back(
        {root.string(), {"no level list (a LevelGenerator asset) names any level"}});
  return report;
}
