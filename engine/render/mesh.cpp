/*
 * Builds triangle meshes from primitive shapes or .obj text. The shape builders gather vertices
 * and indices in a local Builder, then hand them to SetGeometry, which replaces the mesh's arrays,
 * recomputes its bounds and raises its version. Triangle winding follows the vertex normals, so
 * shape code supplies correct normals rather than a careful corner order. Loaded chooses between
 * file and primitive, while Primitive keeps one shared unit-size mesh per shape.
 */
#include "engine/render/mesh.h"

#include <array>
#include <cmath>
#include <map>
#include <sstream>

#include "engine/core/content.h"
#include "engine/math/math_util.h"

namespace engine {
namespace {

constexpr float PI = 3.14159265358979f;

// Collects vertices and triangles, turning each triangle so it faces along its vertices' normals.
struct Builder {
  std::vector<MeshVertex> v;
  std::vector<uint32_t> i;
  uint32_t Add(Vector3 p, Vector3 n, Vector2 uv) {
    v.push_back({p, n, uv});
    return static_cast<uint32_t>(v.size() - 1);
  }
  // Swaps two corners when the cross product points against the summed normals. For (0,0,0),
  // (1,0,0), (0,0,1) with normals up, the cross product is (0,-1,0), so the last two trade places.
  // Zero normals give a dot product of 0 and keep the given order.
  void Tri(uint32_t a, uint32_t b, uint32_t c) {
    Vector3 n = v[a].normal + v[b].normal + v[c].normal;
    Vector3 face = Vector3::Cross(v[b].position - v[a].position, v[c].position - v[a].position);
    if (Vector3::Dot(face, n) < 0) std::swap(b, c);
    i.insert(i.end(), {a, b, c});
  }
  // Corners must run around the outline, either way; the split is along a–c.
  void QuadFace(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Tri(a, b, c);
    Tri(a, c, d);
  }
};

// `u` and `w` are half extents, so the face spans twice each. It adds four vertices of its own,
// which keeps edges between neighbouring faces sharp.
void Face(Builder& b, Vector3 center, Vector3 u, Vector3 w, Vector3 normal) {
  uint32_t a = b.Add(center - u - w, normal, {0, 0});
  uint32_t c = b.Add(center + u - w, normal, {1, 0});
  uint32_t d = b.Add(center + u + w, normal, {1, 1});
  uint32_t e = b.Add(center - u + w, normal, {0, 1});
  b.QuadFace(a, c, d, e);
}

// A ring-by-ring surface of revolution around y: profile(t) gives (radius, height, normal's
// radial part, normal's y part) for t from 0 (bottom) to 1 (top).
template <class Profile>
void Revolve(Builder& b, int segments, int rings, Profile profile) {
  // The builder may already hold vertices, so indices are offset from here.
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int r = 0; r <= rings; ++r) {
    float t = static_cast<float>(r) / rings;
    auto [radius, y, nr, ny] = profile(t);
    // Goes one step past the last segment: the seam needs two vertices at the same place, with u =
    // 0 and u = 1, or the last strip would squeeze the whole texture backwards. 4 segments and 2
    // rings make 15 vertices.
    for (int s = 0; s <= segments; ++s) {
      float a = 2 * PI * s / segments;
      float cx = std::cos(a), cz = std::sin(a);
      b.Add({cx * radius, y, cz * radius}, Vector3{cx * nr, ny, cz * nr}.Normalized(),
            {static_cast<float>(s) / segments, t});
    }
  }
  // Vertices per ring, seam included. With 4 segments, r = 1 and s = 2 give the corners 7, 8, 13
  // and 12.
  const uint32_t row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // At a pole one of the two triangles has no area; it is harmless.
      uint32_t a = first + r * row + s, c = a + 1, d = a + row + 1, e = a + row;
      b.QuadFace(a, c, d, e);
    }
}

// A fan around a centre vertex. Its rim vertices are its own, so a cap keeps a flat normal instead
// of sharing the side's. The uv circle touches the edges of the texture.
void Disc(Builder& b, float y, float rx, float rz, Vector3 normal, int segments) {
  uint32_t center = b.Add({0, y, 0}, normal, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * PI * s / segments;
    b.Add({std::cos(a) * rx, y, std::sin(a) * rz}, normal,
          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s) b.Tri(center, first + s, first + s + 1);
}

}  // namespace

void Mesh::Describe(TypeBuilder<Mesh>& t) {
  t.Field("primitive", &Mesh::primitive).Field("size", &Mesh::size).Field("file", &Mesh::file);
}

void Mesh::SetGeometry(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices) {
  vertices_ = std::move(vertices);
  indices_ = std::move(indices);
  // An empty mesh keeps these default bounds.
  bounds_ = Bounds();
  if (!vertices_.empty()) {
    // Starts from a real vertex, not from zero, which would stretch the bounds of an off-centre
    // mesh to the origin.
    Vector3 lo = vertices_[0].position, hi = lo;
    for (auto& v : vertices_) {
      lo = Vector3::Min(lo, v.position);
      hi = Vector3::Max(hi, v.position);
    }
    bounds_ = Bounds::FromMinMax(lo, hi);
  }
  // Raised on each replacement, even with empty geometry, so a holder of older data can tell it is
  // out of date.
  ++version_;
}

// Face takes half extents, hence the halving. Six separate faces make 24 vertices and 36 indices.
void Mesh::BuildBox(Mesh& mesh, Vector3 size) {
  Builder b;
  Vector3 h = size * 0.5f;
  Face(b, {h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Vector3::Right());
  Face(b, {-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}, Vector3::Left());
  Face(b, {0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, Vector3::Up());
  Face(b, {0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z}, Vector3::Down());
  Face(b, {0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}, Vector3::Forward());
  Face(b, {0, 0, -h.z}, {h.x, 0, 0}, {0, h.y, 0}, Vector3::Back());
  mesh.SetGeometry(std::move(b.v), std::move(b.i));
}

void Mesh::BuildSphere(Mesh& mesh, Vector3 size, int segments, int rings) {
  Builder b;
  Revolve(b, segments, rings, [&](float t) {
    // The angle runs from -90° at the bottom pole through 0 at t = 0.5 to 90° at the top. Its
    // cosine and sine serve both as position and as normal.
    float phi = PI * t - PI / 2;
    float c = std::cos(phi), s = std::sin(phi);
    return std::array<float, 4>{c * size.x * 0.5f, s * size.y * 0.5f, c, s};
  });
  // The profile is round with radius size.x / 2, so z is stretched afterwards: size (2, 2, 4)
  // doubles it. The floor avoids dividing by zero when size.x is 0.
  for (auto& v : b.v) v.position.z *= size.z / std::max(size.x, 1e-6f);
  mesh.SetGeometry(std::move(b.v), std::move(b.i));
}

void Mesh::BuildCapsule(Mesh& mesh, Vector3 size, int segments, int capRings) {
  Builder b;
  // The smaller of x and z sets the radius, so the cross-section stays round.
  float radius = std::min(size.x, size.z) * 0.5f;
  // size.y includes both caps: (1, 2, 1) gives radius 0.5 and half 0.5, reaching from -1 to 1. A
  // height at or below the diameter leaves no straight part, and the shape is a sphere.
  float half = std::max(size.y * 0.5f - radius, 0.0f);  // half the straight part
  // Each cap gets capRings bands and the straight part one. With capRings = 8 there are 17: k from
  // 0 to 8 is the bottom cap, 8 to 9 the side, 9 to 17 the top cap.
  int rings = capRings * 2 + 1;
  Revolve(b, segments, rings, [&](float t) {
    float k = t * rings;
    float phi;
    float y;
    if (k <= capRings) {
      phi = -PI / 2 + (PI / 2) * (k / capRings);
      y = -half + std::sin(phi) * radius;
    } else if (k >= capRings + 1) {
      phi = (PI / 2) * ((k - capRings - 1) / capRings);
      y = half + std::sin(phi) * radius;
    } else {
      // Rounding can leave k a hair off a whole number at the joints. Interpolating here keeps y
      // next to the cap's edge in that case, without a jump.
      phi = 0;
      y = -half + (k - capRings) * 2 * half;
    }
    return std::array<float, 4>{std::cos(phi) * radius, y, std::cos(phi), std::sin(phi)};
  });
  mesh.SetGeometry(std::move(b.v), std::move(b.i));
}

void Mesh::BuildCylinder(Mesh& mesh, Vector3 size, int segments) {
  Builder b;
  float rx = size.x * 0.5f, rz = size.z * 0.5f, h = size.y * 0.5f;
  uint32_t first = static_cast<uint32_t>(b.v.size());
  for (int s = 0; s <= segments; ++s) {
    float a = 2 * PI * s / segments;
    // The normal of an ellipse divides by each radius. With rx = 1 and rz = 2, the direction at
    // 45° is about (0.89, 0.45) rather than (0.71, 0.71). The floor guards against a zero radius.
    Vector3 n = Vector3{std::cos(a) / std::max(rx, 1e-6f), 0, std::sin(a) / std::max(rz, 1e-6f)}
                    .Normalized();
    b.Add({std::cos(a) * rx, -h, std::sin(a) * rz}, n, {static_cast<float>(s) / segments, 0});
    b.Add({std::cos(a) * rx, h, std::sin(a) * rz}, n, {static_cast<float>(s) / segments, 1});
  }
  for (int s = 0; s < segments; ++s) {
    // Vertices alternate bottom, top, so a segment's outline is a, a + 2, a + 3, a + 1.
    uint32_t a = first + 2 * s;
    b.QuadFace(a, a + 2, a + 3, a + 1);
  }
  Disc(b, h, rx, rz, Vector3::Up(), segments);
  Disc(b, -h, rx, rz, Vector3::Down(), segments);
  mesh.SetGeometry(std::move(b.v), std::move(b.i));
}

// Lies in the xz plane facing up; size.y is not used.
void Mesh::BuildPlane(Mesh& mesh, Vector3 size) {
  Builder b;
  Face(b, {0, 0, 0}, {size.x * 0.5f, 0, 0}, {0, 0, size.z * 0.5f}, Vector3::Up());
  mesh.SetGeometry(std::move(b.v), std::move(b.i));
}

// Stands in the xy plane facing Back; size.z is not used.
void Mesh::BuildQuad(Mesh& mesh, Vector3 size) {
  Builder b;
  Face(b, {0, 0, 0}, {size.x * 0.5f, 0, 0}, {0, size.y * 0.5f, 0}, Vector3::Back());
  mesh.SetGeometry(std::move(b.v), std::move(b.i));
}

void Mesh::BuildPrimitive(Mesh& mesh, PrimitiveShape shape, Vector3 size) {
  switch (shape) {
    case PrimitiveShape::None:
      mesh.SetGeometry({}, {});
      break;
    case PrimitiveShape::Box:
      BuildBox(mesh, size);
      break;
    case PrimitiveShape::Sphere:
      BuildSphere(mesh, size);
      break;
    case PrimitiveShape::Capsule:
      BuildCapsule(mesh, size);
      break;
    case PrimitiveShape::Cylinder:
      BuildCylinder(mesh, size);
      break;
    case PrimitiveShape::Plane:
      BuildPlane(mesh, size);
      break;
    case PrimitiveShape::Quad:
      BuildQuad(mesh, size);
      break;
  }
}

// Tags other than v, vn, vt and f are skipped. The mesh is touched only by the final SetGeometry,
// so a failed parse leaves its old geometry in place.
bool Mesh::ParseObj(Mesh& mesh, const std::string& text, std::string& error) {
  std::vector<Vector3> positions, normals;
  std::vector<Vector2> uvs;
  Builder b;
  // Maps a (position, uv, normal) triple to its vertex. Corners that agree on all three share one;
  // the same position with another normal or uv gets a new vertex.
  std::map<std::array<int, 3>, uint32_t> seen;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream ls(line);
    std::string tag;
    ls >> tag;
    if (tag == "v" || tag == "vn") {
      Vector3 p;
      if (!(ls >> p.x >> p.y >> p.z)) return fail("expected three numbers");
      (tag == "v" ? positions : normals).push_back(p);
    } else if (tag == "vt") {
      Vector2 t;
      if (!(ls >> t.x >> t.y)) return fail("expected two numbers");
      uvs.push_back(t);
    } else if (tag == "f") {
      std::vector<uint32_t> corners;
      std::vector<bool> hasNormal;
      std::string corner;
      while (ls >> corner) {
        std::array<int, 3> idx{0, 0, 0};
        std::istringstream cs(corner);
        std::string part;
        // "7//3" becomes {7, 0, 3}. Indices in .obj files count from 1, which leaves 0 free to
        // mean absent.
        for (int k = 0; k < 3 && std::getline(cs, part, '/'); ++k)
          idx[k] = part.empty() ? 0 : std::atoi(part.c_str());
        // Negative indices count back from the latest entry read so far: with 10 positions, -1
        // becomes 10. This is why the lists must be filled in file order as the faces are read.
        auto fix = [](int i, size_t n) { return i < 0 ? static_cast<int>(n) + i + 1 : i; };
        idx[0] = fix(idx[0], positions.size());
        idx[1] = fix(idx[1], uvs.size());
        idx[2] = fix(idx[2], normals.size());
        if (idx[0] < 1 || idx[0] > static_cast<int>(positions.size()))
          return fail("face names a missing position");
        if (idx[1] > static_cast<int>(uvs.size()) || idx[2] > static_cast<int>(normals.size()))
          return fail("face names a missing normal or texture coordinate");
        auto it = seen.find(idx);
        if (it == seen.end()) {
          Vector3 n = idx[2] ? normals[idx[2] - 1] : Vector3::Zero();
          Vector2 uv = idx[1] ? uvs[idx[1] - 1] : Vector2{};
          it = seen.emplace(idx, b.Add(positions[idx[0] - 1], n, uv)).first;
        }
        corners.push_back(it->second);
      }
      if (corners.size() < 3) return fail("a face needs at least three corners");
      // Fans out from the first corner: five corners give (0,1,2), (0,2,3) and (0,3,4), which
      // suits convex faces.
      for (size_t k = 1; k + 1 < corners.size(); ++k) {
        uint32_t a = corners[0], c = corners[k], d = corners[k + 1];
        if (b.v[a].normal == Vector3::Zero()) {  // no normals in the file: keep the file's winding
          b.i.insert(b.i.end(), {a, c, d});
        } else {
          b.Tri(a, c, d);
        }
      }
    }
  }
  // Without normals in the file, vertices get the area-weighted normals of their triangles.
  if (normals.empty()) {
    for (size_t k = 0; k + 2 < b.i.size(); k += 3) {
      MeshVertex &a = b.v[b.i[k]], &c = b.v[b.i[k + 1]], &d = b.v[b.i[k + 2]];
      // The cross product's length is twice the triangle's area, so adding it unnormalised does
      // the weighting; normalising must wait until all triangles are summed. Vertices split by uv
      // collect their normals separately.
      Vector3 n = Vector3::Cross(c.position - a.position, d.position - a.position);
      a.normal += n;
      c.normal += n;
      d.normal += n;
    }
    for (auto& v : b.v) v.normal = v.normal.Normalized();
  }
  mesh.SetGeometry(std::move(b.v), std::move(b.i));
  return true;
}

// The static map owns these meshes and hands the same pointer to every caller, so changing one
// changes it for all its users.
Mesh* Mesh::Primitive(PrimitiveShape shape) {
  static std::map<PrimitiveShape, std::unique_ptr<Mesh>> meshes;
  auto& m = meshes[shape];
  if (!m) {
    m = std::make_unique<Mesh>();
    // The enum value is used as an index, so the name table must list the shapes in enum order.
    m->SetName(EnumNames<PrimitiveShape>::entries[static_cast<int>(shape)].first);
    BuildPrimitive(*m, shape, Vector3::One());
  }
  return m.get();
}

void Mesh::OnEnable() {
  Loaded();
}

void Mesh::Loaded() {
  // A named file wins; `primitive` and `size` matter only without one.
  if (file.empty()) {
    BuildPrimitive(*this, primitive, size);
    return;
  }
  std::string text = ReadAssetFile(*this, "file", file, MAX_FILE_BYTES);
  std::string error;
  if (!ParseObj(*this, text, error))
    throw ContentError(path() + ": file: " + file + ": not a readable .obj model: " + error);
}

}  // namespace engine
