/*
 * Turns the fixed colliders of a world into outward-facing triangles and derives the voxel grid
 * that covers them. PrepareNavigationBuild drives it: GatherStaticGeometry filters the colliders
 * and sends each one through the box or capsule builder, and both end in AddTriangle, which also
 * grows the bounds. The grid is sized from those bounds, so gathering has to come first. Failures
 * come back as text, and an empty string means success.
 */
#include "engine/navigation/navigation_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

void NavigationGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c, Vector3 shapeCenter) {
  // Recast takes a triangle's upper side from its winding; every shape here is convex, so the
  // outward side is the one away from its centre.
  Vector3 normal = Vector3::Cross(b - a, c - a);
  Vector3 out = (a + b + c) * (1.0f / 3.0f) - shapeCenter;
  // A negative dot product means the normal points toward the centre; swapping two corners
  // reverses it. Callers may therefore pass corners in either winding, and a mirroring transform
  // needs no special case.
  if (Vector3::Dot(normal, out) < 0) std::swap(b, c);
  // Read before the insertions below, as it is the index of the first new vertex: two earlier
  // triangles leave 18 floats, so base is 6. Vertices are not shared between triangles.
  int base = static_cast<int>(vertices.size() / 3);
  for (Vector3 v : {a, b, c}) {
    vertices.insert(vertices.end(), {v.x, v.y, v.z});
    min = Vector3::Min(min, v);
    max = Vector3::Max(max, v);
  }
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

namespace {

void AddBox(NavigationGeometry& g, const BoxCollider& box) {
  const Transform& t = box.transform();
  Vector3 half = box.size() * 0.5f, c = box.center();
  Vector3 corners[8];
  // Bits 0, 1 and 2 of i choose the positive side of x, y and z: corner 5 (binary 101) lies at +x,
  // -y, +z.
  for (int i = 0; i < 8; ++i)
    corners[i] =
        t.TransformPoint({c.x + (i & 1 ? half.x : -half.x), c.y + (i & 2 ? half.y : -half.y),
                          c.z + (i & 4 ? half.z : -half.z)});
  Vector3 center = t.TransformPoint(c);
  // Each face as the four corners that share one bit value.
  static const int FACES[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                  {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  // The four corners run around the face's edge, so both triangles share the diagonal from f[0] to
  // f[2].
  for (const auto& f : FACES) {
    g.AddTriangle(corners[f[0]], corners[f[1]], corners[f[2]], center);
    g.AddTriangle(corners[f[0]], corners[f[2]], corners[f[3]], center);
  }
}

// A capsule around `axis` (unit) with hemispheres of `radius` whose centres lie `halfLength`
// from `center`; a sphere is one with halfLength 0. Sixteen sides are plenty for walking around.
void AddCapsule(NavigationGeometry& g, Vector3 center, Vector3 axis, float radius,
                float halfLength) {
  constexpr int SIDES = 16, RINGS = 4;  // rings per hemisphere
  // An axis close to vertical is nearly parallel to Up, and their cross product would be too short
  // to give a reliable direction; Right takes over there.
  Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right();
  Vector3 u = Vector3::Cross(axis, helper).Normalized(), v = Vector3::Cross(axis, u);
  std::vector<std::vector<Vector3>> rings;
  auto ring = [&](float along, float ringRadius) {
    std::vector<Vector3> points;
    for (int s = 0; s < SIDES; ++s) {
      float a = 6.2831853f * static_cast<float>(s) / SIDES;
      points.push_back(center + axis * along + (u * std::cos(a) + v * std::sin(a)) * ringRadius);
    }
    rings.push_back(std::move(points));
  };
  // At r = 0 phi is a quarter turn, which puts the ring at -halfLength - radius with almost no
  // width; at r = 4 phi is 0 and the ring has full radius.
  for (int r = 0; r <= RINGS; ++r) {  // bottom pole to equator
    float phi = 1.5707963f * static_cast<float>(RINGS - r) / RINGS;
    ring(-halfLength - radius * std::sin(phi), radius * std::cos(phi));
  }
  for (int r = 0; r <= RINGS; ++r) {  // equator to top pole
    float phi = 1.5707963f * static_cast<float>(r) / RINGS;
    ring(halfLength + radius * std::sin(phi), radius * std::cos(phi));
  }
  // Joins each ring to the next; the modulo closes the loop from side 15 back to side 0.
  for (size_t r = 0; r + 1 < rings.size(); ++r)
    for (int s = 0; s < SIDES; ++s) {
      const Vector3 &a = rings[r][s], &b = rings[r][(s + 1) % SIDES];
      const Vector3 &c = rings[r + 1][(s + 1) % SIDES], &d = rings[r + 1][s];
      // All points of a pole ring practically coincide, so one triangle of each quad there has no
      // area. These tests drop it and keep the other: a, c, d at the bottom pole and a, b, c at
      // the top.
      if (Vector3::Distance(a, b) > 1e-5f) g.AddTriangle(a, b, c, center);
      if (Vector3::Distance(c, d) > 1e-5f) g.AddTriangle(a, c, d, center);
    }
}

}  // namespace

NavigationGeometry GatherStaticGeometry(const World& world, uint32_t layerMask) {
  NavigationGeometry g;
  for (Collider* c : world.FindAll<Collider>()) {
    // layerMask has one bit per layer, so a collider on layer 3 passes only if bit value 8 is set.
    if (!c->enabled() || c->isTrigger() || !(layerMask & (1u << c->layer()))) continue;
    // Anything under a rigid body moves; only the fixed scene is walked on.
    if (c->sceneObject().GetComponentInParent<RigidBody>(true)) continue;
    const Transform& t = c->transform();
    if (auto* box = dynamic_cast<BoxCollider*>(c)) {
      AddBox(g, *box);
    } else {
      // A shape that is not a box goes through AddCapsule; unless its kind is Capsule, halfLength
      // stays 0 and it is built as a sphere of shape.radius.
      ShapeDescription shape = c->Shape(t.lossyScale());
      Vector3 axis = Vector3::Up();
      float halfLength = 0;
      if (shape.kind == ShapeDescription::Kind::Capsule) {
        Vector3 local = shape.axis == 0   ? Vector3::Right()
                        : shape.axis == 2 ? Vector3::Forward()
                                          : Vector3::Up();
        axis = t.TransformDirection(local).Normalized();
        // height includes both caps: height 2 and radius 0.5 give 0.5. A height below twice the
        // radius would go negative, so it is clamped to a sphere.
        halfLength = std::max(0.0f, shape.height * 0.5f - shape.radius);
      }
      AddCapsule(g, c->WorldCenter(), axis, shape.radius, halfLength);
    }
    ++g.colliders;
  }
  return g;
}

std::string PrepareNavigationBuild(const World* world, const NavigationParameters& p,
                                   NavigationBuildInput& input) {
  if (!world) return "it belongs to no world";
  // Replaces any geometry from an earlier call, so a reused input does not accumulate triangles.
  input.geometry = GatherStaticGeometry(*world, p.layerMask);
  const NavigationGeometry& geometry = input.geometry;
  if (geometry.empty()) return "no static solid collider on the chosen layers";

  VoxelGrid& grid = input.grid;
  grid.cellSize = p.cellSize;
  grid.cellHeight = p.cellHeight;
  grid.walkableSlope = p.agentMaxSlope;
  // Rounding errs toward caution: height and radius go up, climb goes down. With cells of 0.5, a
  // height of 1.8 takes 4 voxels, a climb of 0.9 takes 1 and a radius of 0.6 takes 2. Both cell
  // sizes must be above zero, as they are divisors.
  grid.walkableHeight = static_cast<int>(std::ceil(p.agentHeight / p.cellHeight));
  grid.walkableClimb = static_cast<int>(std::floor(p.agentMaxClimb / p.cellHeight));
  grid.walkableRadius = static_cast<int>(std::ceil(p.agentRadius / p.cellSize));
  // The limit is 12 world units, or 24 cells at a cellSize of 0.5.
  grid.maxEdgeLength = static_cast<int>(12 / p.cellSize);
  grid.maxSimplificationError = 1.3f;
  grid.minRegionArea = 8 * 8;
  grid.mergeRegionArea = 20 * 20;
  grid.maxVertsPerPoly = 6;
  grid.detailSampleDistance = 6 * p.cellSize;
  grid.detailSampleMaxError = p.cellHeight;
  // Room above the highest surface for an agent standing on it.
  const float min[3] = {geometry.min.x, geometry.min.y, geometry.min.z};
  const float max[3] = {geometry.max.x, geometry.max.y + p.agentHeight, geometry.max.z};
  std::copy(min, min + 3, grid.min);
  std::copy(max, max + 3, grid.max);
  // Whole cells, rounded to the nearest, as Recast counts them.
  grid.width = static_cast<int>((grid.max[0] - grid.min[0]) / grid.cellSize + 0.5f);
  // height is the grid's extent along z, not its vertical size. A span of 10.3 at cellSize 0.5 is
  // 20.6 cells, which becomes 21.
  grid.height = static_cast<int>((grid.max[2] - grid.min[2]) / grid.cellSize + 0.5f);
  if (grid.width > VoxelGrid::MAX_CELLS || grid.height > VoxelGrid::MAX_CELLS)
    return "the static geometry spans " + std::to_string(grid.width) + " x " +
           std::to_string(grid.height) +
           " cells; raise cellSize or move far-away colliders to a layer the mesh leaves out";
  return {};
}

}  // namespace engine
