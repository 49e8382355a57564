#pragma once
// The stages of one camera's picture, private to engine/render. RenderSystem::DrawCamera runs
// them in this order, each from its own file:
//   gather       render_gather.cpp       what the camera sees: opaque meshes in batches,
//                                        transparent ones back to front, and the world list of
//                                        texts, sprites and particles; then the instances uploaded
//   shadow       render_shadow.cpp       the scene's light, and its shadow map when it casts one
//   main pass    render_main_pass.cpp    the camera's viewport cleared, then the opaque batches
//                                        and the transparent meshes
//   debug lines  render_debug_lines.cpp  the world's debug lines over the world list
//   outlines     render_outlines.cpp     each outline's mask, then its line around the mask
// Between the main pass and the debug lines DrawCamera draws the world list, with the screen
// overlays when they may ride along.

#include <map>
#include <utility>
#include <vector>

#include "engine/math/bounds.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/detail/gl.h"
#include "engine/render/detail/render_device.h"
#include "engine/render/material.h"

namespace engine {

class Camera;
class DebugLines;
class DrawList;
class Light;
class Outline;
class Renderer;
class RenderSystem;
class Sprite;
class World;

namespace detail {

// The camera a picture is drawn for: its pixel rectangle in the framebuffer it draws into, its
// matrix and its axes.
struct CameraView {
  Camera* camera = nullptr;
  GLint framebuffer = 0;  // bound when the picture started; passes that draw elsewhere return to it
  GLint x = 0, y = 0;
  GLsizei width = 1, height = 1;
  Matrix4x4 viewProj;
  Vector3 position, right, up, forward;
  // True when the rectangle covers the whole `size` of the screen.
  bool FillsScreen(Vector2 size) const;
};
CameraView ViewOf(Camera& camera, Vector2 size);

MeshInstance MakeInstance(const Matrix4x4& model, Color color, bool receive, bool textured = false);

// Instances of one mesh and shading; at most one texture among them (the plain ones ignore it).
struct Batch {
  const Mesh* mesh;
  Shading shading;
  const Sprite* texture;  // none while only plain instances joined
  std::vector<MeshInstance> instances;
  size_t first = 0;  // in the frame's instance buffer
};

struct TransparentItem {
  int sortOrder;
  float distance;
  const Mesh* mesh;
  const Sprite* texture;
  MeshInstance instance;
  size_t first = 0;
};

// What one camera draws of the world's meshes.
struct SceneMeshes {
  std::vector<Batch> batches;  // the batches of one mesh side by side (after PackInstances)
  std::vector<TransparentItem> transparent;  // back to front (after PackInstances)
  Bounds bounds;                             // of the opaque meshes, which the shadow map covers
  bool haveBounds = false;
  int instances = 0;  // mesh renderers drawn
};

// ---- gather ----
// Sorts the meshes of `renderers` into `meshes`, and fills `world` (cleared first) with their
// texts, sprites and particles in drawing order.
void GatherScene(const RenderSystem& system, const std::vector<Renderer*>& renderers,
                 const CameraView& view, SceneMeshes& meshes, DrawList& world);
// Orders the batches and transparent meshes for drawing and uploads their instances.
void PackInstances(RenderDevice& device, SceneMeshes& meshes);

// ---- shadow ----
// The light the meshes are shaded with: the world's first live Light, or a default one.
struct Lighting {
  const Light* light = nullptr;
  Vector3 toLight;
  Color color, ambient;
  bool shadows = false;  // the light casts a shadow map over the meshes' bounds
  Matrix4x4 viewProj = Matrix4x4::Identity();  // the shadow map's
};
Lighting LightScene(World& world, const SceneMeshes& meshes);
// Draws the shadow map (one call per mesh), then binds the camera's framebuffer again.
void DrawShadowMap(RenderDevice& device, const CameraView& view, const SceneMeshes& meshes,
                   const Lighting& lighting);

// ---- main pass ----
void DrawMeshes(RenderDevice& device, const CameraView& view, const SceneMeshes& meshes,
                const Lighting& lighting);

// ---- debug lines ----
void DrawDebugLines(RenderDevice& device, const CameraView& view, DebugLines& lines);

// ---- outlines ----
std::vector<Outline*> LiveOutlines(World& world);
void DrawOutlines(RenderDevice& device, const CameraView& view,
                  const std::vector<Outline*>& outlines);

}  // namespace detail
}  // namespace engine
