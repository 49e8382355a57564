// The camera's picture: its viewport cleared to its background, then the opaque batches (one
// instanced call each) and the transparent meshes back to front, lit by the scene's light and
// shadowed by its map.
#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/render/detail/camera_stages.h"
#include "engine/render/light.h"
#include "engine/render/sprite.h"

namespace engine::detail {
namespace {

void ClearViewport(const CameraView& view) {
  const Color& background = view.camera->background;
  glViewport(view.x, view.y, view.width, view.height);
  glScissor(view.x, view.y, view.width, view.height);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(background.r, background.g, background.b, background.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // see mesh.h: outward triangles look clockwise in this world
  glDisable(GL_BLEND);
}

void UseMeshProgram(RenderDevice& d, const CameraView& view, const Lighting& lighting) {
  const GLuint mp = d.meshProgram;
  const Light* light = lighting.light;
  const bool shadows = lighting.shadows;
  glUseProgram(mp);
  glUniformMatrix4fv(d.Uniform(mp, "uViewProj"), 1, GL_FALSE, view.viewProj.m);
  glUniformMatrix4fv(d.Uniform(mp, "uLightViewProj"), 1, GL_FALSE, lighting.viewProj.m);
  glUniform3f(d.Uniform(mp, "uToLight"), lighting.toLight.x, lighting.toLight.y,
              lighting.toLight.z);
  glUniform3f(d.Uniform(mp, "uLightColor"), lighting.color.r, lighting.color.g, lighting.color.b);
  glUniform3f(d.Uniform(mp, "uAmbient"), lighting.ambient.r, lighting.ambient.g,
              lighting.ambient.b);
  glUniform1f(d.Uniform(mp, "uShadowStrength"),
              light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
  glUniform1i(d.Uniform(mp, "uUseShadow"), shadows ? 1 : 0);
  glUniform1f(d.Uniform(mp, "uShadowTexel"), shadows ? 1.0f / d.shadowSize : 0.0f);
  glUniform1i(d.Uniform(mp, "uTex"), 0);
  glUniform1i(d.Uniform(mp, "uShadowMap"), 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadows ? d.shadowTexture : 0);
  glActiveTexture(GL_TEXTURE0);
}

void DrawInstances(RenderDevice& d, const Mesh* mesh, Shading shading, const Sprite* tex,
                   size_t first, size_t count) {
  glUniform1i(d.Uniform(d.meshProgram, "uShading"), static_cast<int>(shading));
  glBindTexture(GL_TEXTURE_2D, d.Texture(TextureSource::Of(tex)));
  d.DrawMeshInstances(*mesh, first, count);
}

// Back to front; neighbours in that order with the same mesh and texture go in one instanced
// call, which draws its instances in order.
void DrawTransparent(RenderDevice& d, const std::vector<TransparentItem>& transparent) {
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (size_t i = 0; i < transparent.size();) {
    size_t end = i + 1;
    while (end < transparent.size() && transparent[end].mesh == transparent[i].mesh &&
           transparent[end].texture == transparent[i].texture)
      ++end;
    DrawInstances(d, transparent[i].mesh, Shading::Transparent, transparent[i].texture,
                  transparent[i].first, end - i);
    i = end;
  }
}

}  // namespace

void DrawMeshes(RenderDevice& d, const CameraView& view, const SceneMeshes& meshes,
                const Lighting& lighting) {
  ClearViewport(view);
  UseMeshProgram(d, view, lighting);
  for (const Batch& b : meshes.batches)
    DrawInstances(d, b.mesh, b.shading, b.texture, b.first, b.instances.size());
  DrawTransparent(d, meshes.transparent);
}

}  // namespace engine::detail
