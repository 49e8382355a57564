#pragma once
// The renderer: a world system that draws every live camera's view in the frame's render step.
//
// Per camera, in depth order: the shadow map of the scene's light (one draw call per mesh),
// opaque meshes (instanced: one draw call per mesh, shading and texture, however many objects
// and colours; plain instances ride in a textured batch of their mesh), transparent meshes back
// to front (neighbours of one mesh in one call), world text, sprites and particles (one batch,
// back to front: usually one draw call), then the outlines. After the last camera the screen
// overlays (UI canvases) draw on top in their order, all in one batch, which joins the last
// camera's sprites and texts when that camera fills the screen and no outline or debug line is
// drawn after them.
//
// Nothing is drawn (and no GL is touched) unless a platform made a context current and said so
// with Graphics::SetReady(true). Components install the system themselves (Of) when enabled.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/vector2.h"
#include "engine/render/draw_list.h"
#include "engine/render/image.h"

namespace engine {

class RenderTarget;

class Camera;
class Renderer;
class RenderDevice;

// Something drawn over the whole screen after the cameras (a UI canvas).
class OverlayDrawer {
 public:
  virtual ~OverlayDrawer() = default;
  // Fill `list` in screen pixels (origin bottom left). Called once per rendered frame.
  virtual void DrawOverlay(DrawList& list, Vector2 screenSize) = 0;
  virtual int overlayOrder() const { return 0; }  // lower draws first
};

struct RenderStats {
  int drawCalls = 0;         // every GL draw of the last frame, shadow and UI passes included
  int overlayDrawCalls = 0;  // of which the screen overlays (UI) took on their own; 0 when they
                             // rode along with the last camera's sprites and texts
  int meshInstances = 0;     // mesh renderers drawn
  int cameras = 0;
};

class RenderSystem : public WorldSystem {
 public:
  // Sorting layers in drawing order; a name not listed draws after all listed ones.
  std::vector<std::string> sortingLayers{"Default"};
  int SortingLayerIndex(const std::string& name) const;
  RenderSystem();
  ~RenderSystem() override;

  static RenderSystem& Of(World& world);  // the world's renderer, added on first use
  static RenderSystem* Find(World& world);

  // Draw in every frame's render step (the window does); off for headless captures, which
  // draw once when asked.
  bool autoRender = true;
  Color emptyBackground{0.2f, 0.22f, 0.26f, 1};  // the screen when no camera is live
  // Sprites, glyph atlases and UI pictures are drawn from array textures, one per picture size,
  // holding this many pictures each (within what the driver allows and 64 MB an array); past
  // it the least recently drawn ones give way, and a frame that needs more at once is drawn in
  // more calls.
  int pictureLayerLimit = 256;

  void OnRender() override;
  // Draws the frame (cameras, then overlays) into the bound framebuffer of `size` pixels.
  void RenderFrame(Vector2 size);
  // Draws into an off-screen target and reads it back; `only` limits it to one camera. An
  // empty image (with an error logged) when no GL context is current.
  Image Capture(int width, int height, PixelFormat format = PixelFormat::RGB24,
                Camera* only = nullptr);

  const RenderStats& stats() const { return stats_; }
  const std::vector<Renderer*>& renderers() const { return renderers_; }

  void Register(Renderer& renderer);
  void Unregister(Renderer& renderer);
  void AddOverlay(OverlayDrawer* overlay);
  void RemoveOverlay(OverlayDrawer* overlay);

 private:
  // With `overlayMatrix`, the overlays' list may be drawn with the camera's sprites and texts;
  // true when it was.
  bool DrawCamera(Camera& camera, Vector2 size, const Matrix4x4* overlayMatrix);
  void DrawFrame(Vector2 size, Camera* only);
  std::vector<Renderer*> renderers_;
  std::vector<OverlayDrawer*> overlays_;
  std::unique_ptr<RenderDevice> device_;
  std::unique_ptr<RenderTarget> captureTarget_;  // kept between captures of the same size
  DrawList worldList_, overlayList_;             // refilled every frame; kept for their capacity
  World* world_ = nullptr;
  RenderStats stats_;
  bool deviceFailed_ = false;
};

// Makes every reflected render type known by name for content files.
void RegisterRenderTypes();

}  // namespace engine
