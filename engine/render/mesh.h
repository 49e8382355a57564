#pragma once
// Meshes: triangle lists with normals and texture coordinates, shared by every renderer that
// shows them. A mesh is an asset; content describes one as a primitive with a size, or as a
// model file (Wavefront .obj: positions, normals, texture coordinates, polygons):
//
//   {"asset": "Mesh", "primitive": "Box", "size": [1, 0.5, 0.5]}
//   {"asset": "Mesh", "file": "models/coin.obj"}
//
// A model file that is missing, not a regular file, longer than MAX_FILE_BYTES or not a
// readable .obj model is a content error of the mesh's asset file.
//
// Winding: Cross(b - a, c - a) of every triangle points out of the surface; in this
// left-handed world (+x right, +y up, +z forward) such a triangle looks clockwise from
// outside, so the renderer treats clockwise triangles as front faces. Model files are
// re-wound to match their normals when they disagree.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/bounds.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

enum class PrimitiveShape { None, Box, Sphere, Capsule, Cylinder, Plane, Quad };

template <>
struct EnumNames<PrimitiveShape> {
  static constexpr std::pair<const char*, PrimitiveShape> entries[] = {
      {"None", PrimitiveShape::None},         {"Box", PrimitiveShape::Box},
      {"Sphere", PrimitiveShape::Sphere},     {"Capsule", PrimitiveShape::Capsule},
      {"Cylinder", PrimitiveShape::Cylinder}, {"Plane", PrimitiveShape::Plane},
      {"Quad", PrimitiveShape::Quad}};
};

struct MeshVertex {
  Vector3 position;
  Vector3 normal;
  Vector2 uv;
};

class Mesh : public Asset {
  ENGINE_TYPE(Mesh, Asset)
 public:
  static void Describe(TypeBuilder<Mesh>& t);

  // Authored: either a primitive with its size, or a model file under the content folder.
  static constexpr size_t MAX_FILE_BYTES = 32u << 20;  // the longest model file read

  PrimitiveShape primitive = PrimitiveShape::None;
  Vector3 size{1, 1, 1};
  std::string file;

  const std::vector<MeshVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  // The box around the vertices, in the mesh's own space.
  const Bounds& bounds() const { return bounds_; }
  // Bumped by every change, so the GPU copy knows when to upload again.
  uint32_t version() const { return version_; }

  void SetGeometry(std::vector<MeshVertex> vertices, std::vector<uint32_t> indices);

  // Procedural shapes, centred on the origin. Box, sphere, capsule and cylinder fill `size`
  // (capsule and cylinder stand along y); the plane lies in xz facing +y, the quad in xy facing -z.
  static void BuildBox(Mesh& mesh, Vector3 size);
  static void BuildSphere(Mesh& mesh, Vector3 size, int segments = 24, int rings = 16);
  static void BuildCapsule(Mesh& mesh, Vector3 size, int segments = 24, int capRings = 8);
  static void BuildCylinder(Mesh& mesh, Vector3 size, int segments = 24);
  static void BuildPlane(Mesh& mesh, Vector3 size);
  static void BuildQuad(Mesh& mesh, Vector3 size);
  static void BuildPrimitive(Mesh& mesh, PrimitiveShape shape, Vector3 size);
  // Reads Wavefront .obj text; false with the reason in `error` on a malformed file.
  static bool ParseObj(Mesh& mesh, const std::string& text, std::string& error);

  // One shared mesh of each primitive shape at unit size, made on first use.
  static Mesh* Primitive(PrimitiveShape shape);

 protected:
  void OnEnable() override;  // builds the authored primitive or reads the file (ContentError)

 private:
  void Loaded();
  std::vector<MeshVertex> vertices_;
  std::vector<uint32_t> indices_;
  Bounds bounds_;
  uint32_t version_ = 0;
};

}  // namespace engine
