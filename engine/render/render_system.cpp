// The render system itself: its renderers and overlays, the frame (cameras in depth order, then
// the overlays) and the sequence of one camera's stages (engine/render/detail/camera_stages.h).
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/core/debug_lines.h"
#include "engine/core/log.h"
#include "engine/render/detail/camera_stages.h"
#include "engine/render/detail/gl.h"
#include "engine/render/detail/render_device.h"
#include "engine/render/font.h"
#include "engine/render/graphics.h"
#include "engine/render/light.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_renderer.h"

namespace engine {
namespace {

// A failure becomes a logged error and a null pointer, which DrawFrame remembers.
std::unique_ptr<RenderDevice> StartDevice() {
  try {
    return std::make_unique<RenderDevice>();
  } catch (const std::exception& e) {
    Log::Error(std::string("the renderer cannot start: ") + e.what());
    return nullptr;
  }
}

// The cameras a frame draws: `only`, or every live one in depth order.
std::vector<Camera*> CamerasToDraw(World& world, Camera* only) {
  // `only` is taken as given, without the IsLive test or the sort.
  std::vector<Camera*> cameras;
  if (only) {
    cameras.push_back(only);
    return cameras;
  }
  for (Camera* c : world.FindAll<Camera>())
    if (c->IsLive()) cameras.push_back(c);
  // Stable, so cameras of equal depth keep the order FindAll gave them.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cameras;
}

void ClearScreen(Color background) {
  // glClear obeys the scissor box, so it goes off first to reach the whole screen. The
  // background's own alpha is ignored in favour of 1.
  glDisable(GL_SCISSOR_TEST);
  glClearColor(background.r, background.g, background.b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Every overlay's drawing into `list`, lower orders first.
void FillOverlays(std::vector<OverlayDrawer*> overlays, DrawList& list, Vector2 size) {
  // Sorts a copy, as the vector comes by value; overlays of equal order are drawn in the order
  // they were added.
  std::stable_sort(overlays.begin(), overlays.end(), [](OverlayDrawer* a, OverlayDrawer* b) {
    return a->overlayOrder() < b->overlayOrder();
  });
  for (OverlayDrawer* o : overlays) o->DrawOverlay(list, size);
}

// The overlays' list over the whole screen, after the cameras; returns the calls it took.
int DrawOverlays(RenderDevice& d, const DrawList& list, const Matrix4x4& screen, Vector2 size) {
  // The last camera may have left a smaller viewport, so it is set again for the whole screen.
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  const int before = d.drawCalls;
  d.DrawList(list, screen);
  return d.drawCalls - before;
}

}  // namespace
RenderSystem::RenderSystem() = default;

RenderSystem::~RenderSystem() {
  // Without a current context the GL objects cannot be released; they go with the context.
  if (!Graphics::Ready()) {
    (void)device_.release();
    (void)captureTarget_.release();
  }
}

// With only "Default" listed, "Default" gives 0 and every other name gives 1. A name listed twice
// gives its first position.
int RenderSystem::SortingLayerIndex(const std::string& name) const {
  for (size_t i = 0; i < sortingLayers.size(); ++i)
    if (sortingLayers[i] == name) return static_cast<int>(i);
  return static_cast<int>(sortingLayers.size());
}

// `world_` is set here, after the system is added; while it is null, OnRender and DrawFrame return
// without drawing.
RenderSystem& RenderSystem::Of(World& world) {
  if (auto* s = world.GetSystem<RenderSystem>()) return *s;
  auto* s = world.AddSystem(std::make_unique<RenderSystem>());
  s->world_ = &world;
  return *s;
}

RenderSystem* RenderSystem::Find(World& world) {
  return world.GetSystem<RenderSystem>();
}

// A renderer that already belongs to a system is left alone, so a second call cannot list it
// twice. `slot_` must stay equal to its index in `renderers_`, because Unregister uses it without
// searching.
void RenderSystem::Register(Renderer& r) {
  if (r.system_) return;
  r.system_ = this;
  r.slot_ = renderers_.size();
  renderers_.push_back(&r);
}

// Constant time: the last renderer moves into the freed slot. Removing slot 1 of 4 puts the one
// from slot 3 there, so the order of `renderers_` is not kept. When `r` is itself the last, it is
// copied onto itself and popped.
void RenderSystem::Unregister(Renderer& r) {
  if (r.system_ != this) return;
  Renderer* last = renderers_.back();
  renderers_[r.slot_] = last;
  last->slot_ = r.slot_;
  renderers_.pop_back();
  r.system_ = nullptr;
}

// The pointer is not owned, so an overlay must be removed before it is destroyed; adding it twice
// has no effect.
void RenderSystem::AddOverlay(OverlayDrawer* o) {
  if (std::find(overlays_.begin(), overlays_.end(), o) == overlays_.end()) overlays_.push_back(o);
}
void RenderSystem::RemoveOverlay(OverlayDrawer* o) {
  std::erase(overlays_, o);
}

void RenderSystem::OnRender() {
  if (!autoRender || !Graphics::Ready() || !world_) return;
  RenderFrame(world_->input().screenSize());
}

void RenderSystem::RenderFrame(Vector2 size) {
  DrawFrame(size, nullptr);
}

Image RenderSystem::Capture(int width, int height, PixelFormat format, Camera* only) {
  if (!Graphics::Ready()) {
    Log::Error(
        "cannot capture a frame: no GL context is current (headless captures start one through "
        "EGL)");
    return {};
  }
  GLint previous = 0;
  // Must be read before a target is made, since RenderTarget::Make leaves framebuffer 0 bound.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  if (!captureTarget_ || captureTarget_->width() != width || captureTarget_->height() != height)
    captureTarget_ = std::make_unique<RenderTarget>(width, height);
  RenderTarget& target = *captureTarget_;
  // Dropping a failed target makes the next capture of this size try again instead of finding it
  // by its size.
  if (!target.valid()) {
    captureTarget_.reset();
    return {};
  }
  target.Bind();
  DrawFrame({static_cast<float>(width), static_cast<float>(height)}, only);
  Image image = target.ReadPixels(format);
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  return image;
}

// Shared by RenderFrame and Capture, and draws into whichever framebuffer is bound. The device is
// made on the first frame that gets this far, when a context must be current.
void RenderSystem::DrawFrame(Vector2 size, Camera* only) {
  if (deviceFailed_ || !world_ || size.x < 1 || size.y < 1) return;
  // The failure is kept, so the start is tried and its error logged once, not every frame.
  if (!device_ && !(device_ = StartDevice())) {
    deviceFailed_ = true;
    return;
  }
  device_->drawCalls = 0;
  device_->pictureLayerLimit = pictureLayerLimit;
  stats_ = {};
  Input& input = world_->input();
  const Vector2 savedSize = input.screenSize();
  input.SetScreenSize(size);  // cameras take their aspect and pixel rectangle from it

  const std::vector<Camera*> cameras = CamerasToDraw(*world_, only);
  glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
  if (cameras.empty()) ClearScreen(emptyBackground);
  // All overlays go in one list, in their order. The last camera draws it with its own sprites
  // and texts when nothing comes between them; else it is drawn after the cameras.
  overlayList_.Clear();
  // With `only` the list stays empty, which counts as already drawn below, so a one-camera capture
  // has no overlays.
  if (!only) FillOverlays(overlays_, overlayList_, size);
  // Maps pixels with the origin at the bottom left: on an 800x600 screen, (400, 300) lands in the
  // centre.
  const Matrix4x4 screen = Matrix4x4::Ortho(0, size.x, 0, size.y, -1, 1);
  bool overlaysDrawn = overlayList_.empty();
  // Only the last camera is offered the overlays, as a later one could paint over them: of three
  // cameras, the one at index 2 gets the matrix and the others null.
  for (size_t i = 0; i < cameras.size(); ++i)
    overlaysDrawn |= DrawCamera(*cameras[i], size,
                                i + 1 == cameras.size() && !overlaysDrawn ? &screen : nullptr);
  stats_.cameras = static_cast<int>(cameras.size());
  // Also reached with no camera at all, when the overlays go straight onto the cleared screen.
  if (!overlaysDrawn) stats_.overlayDrawCalls = DrawOverlays(*device_, overlayList_, screen, size);
  // A capture may differ in size from the window, so the size that input held before is put back.
  input.SetScreenSize(savedSize);
  stats_.drawCalls = device_->drawCalls;
}

// Runs one camera's stages in a fixed order. Gathering fills both `meshes` and `worldList_`; the
// instances are packed once, then the shadow pass and the main pass draw from them by index. The
// result tells DrawFrame whether the overlays are already on screen.
bool RenderSystem::DrawCamera(Camera& camera, Vector2 size, const Matrix4x4* overlayMatrix) {
  RenderDevice& d = *device_;
  const detail::CameraView view = detail::ViewOf(camera, size);
  detail::SceneMeshes meshes;
  detail::GatherScene(*this, renderers_, view, meshes, worldList_);
  stats_.meshInstances += meshes.instances;
  detail::PackInstances(d, meshes);

  const detail::Lighting lighting = detail::LightScene(*world_, meshes);
  // An earlier camera's scissor box would otherwise clip the clear of the shadow map; DrawMeshes
  // sets the box again.
  glDisable(GL_SCISSOR_TEST);
  if (lighting.shadows) detail::DrawShadowMap(d, view, meshes, lighting);
  detail::DrawMeshes(d, view, meshes, lighting);

  glDisable(GL_CULL_FACE);
  DebugLines* lines = world_->GetSystem<DebugLines>();
  const std::vector<Outline*> outlines = detail::LiveOutlines(*world_);
  // The screen overlays ride along when they would follow at once over the same pixels.
  const bool withOverlays = overlayMatrix && outlines.empty() &&
                            (!lines || lines->Visible().empty()) && view.FillsScreen(size);
  d.DrawLists(worldList_, view.viewProj, withOverlays ? &overlayList_ : nullptr,
              withOverlays ? *overlayMatrix : view.viewProj);
  if (lines) detail::DrawDebugLines(d, view, *lines);
  detail::DrawOutlines(d, view, outlines);

  // DrawTransparent leaves depth writes off, and a depth clear does nothing in that state, so they
  // must be on again before the next clear.
  glDepthMask(GL_TRUE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  return withOverlays;
}

// The returned types are dropped; the calls themselves do the registering.
void RegisterRenderTypes() {
  Camera::StaticType();  // drawn by this library; registered here so content can place cameras
  Mesh::StaticType();
  Material::StaticType();
  Renderer::StaticType();
  MeshFilter::StaticType();
  MeshRenderer::StaticType();
  Light::StaticType();
  Outline::StaticType();
  ParticleSystem::StaticType();
  Sprite::StaticType();
  SpriteRenderer::StaticType();
  Font::StaticType();
  TextRenderer::StaticType();
}

}  // namespace engine
