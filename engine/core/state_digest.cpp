/*
 * Reduces the live scenes, stateful assets, random generator and clocks to 64-bit hashes. Both
 * public functions run the same Walk and differ only in the callback: one folds the piece hashes
 * into a single value, the other keeps them with their labels. Because folding depends on order,
 * two worlds match only if they are walked in the same sequence.
 */
#include "engine/core/state_digest.h"

#include "engine/core/asset.h"
#include "engine/core/behaviour.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace engine {
namespace {

// Walks the world once; `part` is called after each component, asset and the clocks with the
// hasher that holds just that piece, and the whole digest is their hashes in order.
template <class Part>
void Walk(World& world, Part&& part) {
  std::string path;
  auto visit = [&](auto& self, const SceneObject& object) -> void {
    const size_t before = path.size();
    // One buffer serves the whole recursion: "Main" grows to "Main/Level" for this object and its
    // subtree, and the resize to `before` cuts it back for the next sibling.
    path += "/" + object.name();
    for (size_t i = 0; i < object.components().size(); ++i) {
      const Component& c = *object.components()[i];
      StateHasher h;
      if (i == 0) {
        // The object itself, with its transform (always the first component).
        h.Add(object.name());
        h.Add(object.activeSelf());
        h.Add(object.layer());
        // Separates trees that a depth-first walk lists alike: A(B(C)) gives counts 1, 1, 0, while
        // A(B, C) gives 2, 0, 0.
        h.Add(object.childCount());
        h.Add(object.transform().localPosition());
        h.Add(object.transform().localRotation());
        h.Add(object.transform().localScale());
      }
      h.Add(c.Type().name());
      if (const auto* b = dynamic_cast<const Behaviour*>(&c)) h.Add(b->enabled());
      c.Type().HashState(c, h);
      part(i == 0 ? path : path + "#" + std::to_string(i), c.Type().name(), h.value());
    }
    for (const auto& child : object.children()) self(self, *child);
    path.resize(before);
  };
  for (Scene* scene : world.liveScenes()) {
    path = scene->name();
    for (const auto& root : scene->roots()) visit(visit, *root);
  }
  for (Asset* asset : world.content().FindAssets<Asset>()) {
    if (!asset->Type().HasState()) continue;
    StateHasher h;
    // The path goes in first, so equal state in two assets with different paths still hashes
    // differently.
    h.Add(asset->path());
    asset->Type().HashState(*asset, h);
    part(asset->path().empty() ? "asset " + asset->name() : asset->path(), asset->Type().name(),
         h.value());
  }
  StateHasher h;
  Random::State r = Random::GetState();
  for (uint32_t word : {r.x, r.y, r.z, r.w}) h.Add(word);
  h.Add(world.clock().frameCount);
  h.Add(world.clock().gameTime);
  h.Add(world.clock().physicsTime);
  h.Add(world.clock().timeScale);
  part("clocks and random", "", h.value());
}

}  // namespace

uint64_t StateDigest(World& world) {
  StateHasher all;
  // Labels are dropped here; object names and type names already went into each piece's hash.
  Walk(world, [&](const std::string&, const std::string&, uint64_t hash) { all.Add(hash); });
  return all.value();
}

std::vector<StatePart> StateDigestParts(World& world) {
  std::vector<StatePart> parts;
  Walk(world, [&](const std::string& where, const std::string& type, uint64_t hash) {
    // Copies the strings, since `where` may refer to the path buffer that Walk goes on changing.
    parts.push_back({where, type, hash});
  });
  return parts;
}

}  // namespace engine
