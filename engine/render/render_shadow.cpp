// The scene's light, and its shadow map: the opaque meshes' depth seen from the light, over a
// square that holds their bounds, one draw call per mesh.
#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/render/detail/camera_stages.h"
#include "engine/render/light.h"

namespace engine::detail {

// The first live light wins and the others are ignored; with none, fixed direction and colours
// stand in. The matrix `viewProj` is worked out here only when `shadows` is true.
Lighting LightScene(World& world, const SceneMeshes& meshes) {
  Lighting l;
  for (Light* candidate : world.FindAll<Light>())
    if (candidate->IsLive()) {
      l.light = candidate;
      break;
    }
  const Light* light = l.light;
  l.toLight = light ? -light->transform().forward() : Vector3{-0.35f, 0.8f, -0.45f}.Normalized();
  l.color = light ? light->color * light->intensity : Color{0.9f, 0.9f, 0.88f, 1};
  l.ambient = light ? light->ambient : Color{0.45f, 0.47f, 0.52f, 1};
  l.shadows = light && light->shadows && meshes.haveBounds;
  if (l.shadows) {
    const Bounds& bounds = meshes.bounds;
    // Extents of (3, 4, 0) give a radius of 5: the eye sits 10 from the centre and the far plane
    // at 20, so depths 5 to 15 hold the scene. The floor of 0.5 keeps the box from collapsing
    // around tiny bounds.
    float radius = std::max(bounds.extents.Magnitude(), 0.5f);
    // LookAt needs an up vector that is not parallel to the view, so a nearly vertical light takes
    // Forward.
    Vector3 up = std::fabs(l.toLight.y) > 0.99f ? Vector3::Forward() : Vector3::Up();
    Matrix4x4 view = Matrix4x4::LookAt(bounds.center + l.toLight * (radius * 2), bounds.center, up);
    l.viewProj = Matrix4x4::Ortho(-radius, radius, -radius, radius, 0.01f, radius * 4) * view;
  }
  return l;
}

// Call only when `lighting.shadows` is true, since the light is dereferenced unchecked.
void DrawShadowMap(RenderDevice& d, const CameraView& view, const SceneMeshes& meshes,
                   const Lighting& lighting) {
  int mapSize = std::clamp(lighting.light->shadowMapSize, 256, 4096);
  d.EnsureShadowMap(mapSize);
  glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
  glViewport(0, 0, mapSize, mapSize);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light, so that lit surfaces do not shadow themselves.
  glPolygonOffset(1.5f, 2.0f);
  glUseProgram(d.shadowProgram);
  glUniformMatrix4fv(d.Uniform(d.shadowProgram, "uViewProj"), 1, GL_FALSE, lighting.viewProj.m);
  const std::vector<Batch>& batches = meshes.batches;
  for (size_t i = 0; i < batches.size();) {
    size_t end = i + 1, count = batches[i].instances.size();
    // Neighbouring batches of one mesh are joined whatever their shading or texture, which relies
    // on their instances lying end to end: 3 and 2 instances from index 10 become one call over 10
    // to 14.
    for (; end < batches.size() && batches[end].mesh == batches[i].mesh; ++end)
      count += batches[end].instances.size();
    d.DrawMeshInstances(*batches[i].mesh, batches[i].first, count);
    i = end;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(view.framebuffer));
}

}  // namespace engine::detail
