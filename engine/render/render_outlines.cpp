// Outlines: for each live outline, a coverage mask of its renderers drawn off screen (one call
// per mesh), then a full-screen pass that draws the line around the mask's edge.
#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/detail/camera_stages.h"
#include "engine/render/outline.h"
#include "engine/render/renderer.h"

namespace engine::detail {
namespace {

// The mask is plain coverage, so its parts are drawn by mesh, each mesh in one call.
using MaskParts = std::vector<std::pair<const Mesh*, MeshInstance>>;

MaskParts PartsOf(Outline& outline) {
  MaskParts parts;
  for (auto& ref : outline.renderers) {
    auto* mr = dynamic_cast<MeshRenderer*>(ref.Get());
    if (!mr || !mr->IsLive() || !mr->mesh()) continue;
    parts.emplace_back(mr->mesh(),
                       MakeInstance(mr->transform().localToWorld(), Color::White(), false));
  }
  std::stable_sort(parts.begin(), parts.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return parts;
}

void DrawMask(RenderDevice& d, const CameraView& view, const MaskParts& parts) {
  std::vector<MeshInstance> masked;
  for (auto& part : parts) masked.push_back(part.second);
  d.EnsureMask(view.width, view.height);
  glBindFramebuffer(GL_FRAMEBUFFER, d.maskFbo);
  glViewport(0, 0, view.width, view.height);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(d.maskProgram);
  glUniformMatrix4fv(d.Uniform(d.maskProgram, "uViewProj"), 1, GL_FALSE, view.viewProj.m);
  d.UploadInstances(masked);
  for (size_t i = 0; i < parts.size();) {
    size_t end = i + 1;
    while (end < parts.size() && parts[end].first == parts[i].first) ++end;
    d.DrawMeshInstances(*parts[i].first, i, end - i);
    i = end;
  }
}

// The line around the mask, drawn into the camera's viewport.
void DrawLine(RenderDevice& d, const CameraView& view, const Outline& outline) {
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(view.framebuffer));
  glViewport(view.x, view.y, view.width, view.height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(view.x, view.y, view.width, view.height);
  glEnable(GL_BLEND);
  const GLuint program = d.outlineProgram;
  glUseProgram(program);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, d.maskTexture);
  glUniform1i(d.Uniform(program, "uMask"), 0);
  glUniform2f(d.Uniform(program, "uOrigin"), static_cast<float>(view.x),
              static_cast<float>(view.y));
  glUniform4f(d.Uniform(program, "uColor"), outline.color.r, outline.color.g, outline.color.b,
              outline.color.a);
  glUniform1f(d.Uniform(program, "uWidth"), std::clamp(outline.width, 0.0f, 16.0f));
  d.FullscreenTriangle();
}

}  // namespace

std::vector<Outline*> LiveOutlines(World& world) {
  std::vector<Outline*> outlines;
  for (Outline* outline : world.FindAll<Outline>())
    if (outline->IsLive() && !outline->renderers.empty()) outlines.push_back(outline);
  return outlines;
}

void DrawOutlines(RenderDevice& d, const CameraView& view, const std::vector<Outline*>& outlines) {
  glDisable(GL_DEPTH_TEST);
  for (Outline* outline : outlines) {
    const MaskParts parts = PartsOf(*outline);
    if (parts.empty()) continue;
    DrawMask(d, view, parts);
    DrawLine(d, view, *outline);
  }
}

}  // namespace engine::detail
