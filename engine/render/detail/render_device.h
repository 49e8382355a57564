#pragma once
// Private to engine/render: the GL programs, buffers and the GPU copies of meshes and pictures.
// Made on the first drawn frame, released with the render system while the context is current.
// Meshes, textures and the off-screen maps are in render_device.cpp; the draw lists' picture
// arrays and batched calls in render_device_lists.cpp.

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/detail/gl.h"
#include "engine/render/draw_list.h"
#include "engine/render/mesh.h"

namespace engine {

// The key of an object's GPU copies.
inline uint64_t HandleKey(ObjectHandle h) {
  return (static_cast<uint64_t>(h.generation) << 32) | h.index;
}

struct MeshInstance {
  float model[16];
  float color[4];
  float receiveShadows;
  float textured;  // 0: the batch's texture is not sampled (plain colour in a textured batch)
};

class RenderDevice {
 public:
  RenderDevice();
  ~RenderDevice();

  struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint32_t version = ~0u;
  };
  GpuMesh& MeshBuffers(const Mesh& mesh);
  GLuint Texture(const TextureSource& source);  // the white texture when empty

  // Uploads the frame's instances; draws then refer to ranges of them.
  void UploadInstances(const std::vector<MeshInstance>& instances);
  void DrawMeshInstances(const Mesh& mesh, size_t first, size_t count);
  // Draws a draw list with `matrix` (blending on; depth state as the caller set it). Its pictures
  // come from picture arrays (below), so a list whose sprites and glyphs alternate still goes in
  // one draw call; it splits only where a third array would be needed at once or an array has
  // no room for every picture the call samples.
  void DrawList(const engine::DrawList& list, const Matrix4x4& matrix);
  // The same with a screen overlay's list after it, in the same calls: drawn with its own
  // matrix in front of everything (it passes any depth test), over the whole viewport.
  void DrawLists(const engine::DrawList& list, const Matrix4x4& matrix,
                 const engine::DrawList* overlay, const Matrix4x4& overlayMatrix);
  // Layers per picture array before the least recently drawn pictures give way (and at most
  // what the driver allows and 64 MB of layers).
  int pictureLayerLimit = 256;
  void FullscreenTriangle();

  GLuint meshProgram = 0, shadowProgram = 0, maskProgram = 0, batchProgram = 0, outlineProgram = 0;
  GLuint whiteTexture = 0;
  GLuint shadowFbo = 0, shadowTexture = 0;
  int shadowSize = 0;
  GLuint maskFbo = 0, maskTexture = 0;
  int maskWidth = 0, maskHeight = 0;
  int drawCalls = 0;

  void EnsureShadowMap(int size);
  void EnsureMask(int width, int height);
  GLint Uniform(GLuint program, const char* name);

 private:
  struct GpuTexture {
    GLuint id = 0;
    uint32_t version = ~0u;
  };
  // The pictures the draw lists sample: one array texture per picture size (in practice one
  // for sprites and one for font atlases), a layer per picture. The pixels are kept so that the
  // array can grow.
  struct PictureArray {
    int width = 0, height = 0;
    GLuint id = 0;
    int capacity = 0;  // layers allocated on the GPU
    bool mipmapsStale = false;
    struct Layer {
      uint64_t owner = 0;
      uint32_t version = ~0u;
      uint64_t lastCall = 0;        // the draw call that last sampled it
      std::vector<uint8_t> pixels;  // RGBA, bottom row first
    };
    std::vector<Layer> layers;
    std::unordered_map<uint64_t, int> byOwner;
  };
  PictureArray& ArrayFor(int width, int height);
  // The layer holding `source`, uploaded when new or changed; -1 when every layer is sampled by
  // the pending draw call and the array cannot grow.
  int Place(PictureArray& array, const TextureSource& source);
  void Resize(PictureArray& array, int capacity);
  int LayerLimit(const PictureArray& array) const;
  // The draw call being gathered: the arrays it samples (two at most) from its first vertex on.
  struct PendingCall {
    PictureArray* bound[2] = {nullptr, nullptr};
    size_t start = 0;
  };
  // Uploads the vertices of `list`, then those of `overlay` (when there is one), and makes room
  // for their pages.
  void UploadVertices(const engine::DrawList& list, const engine::DrawList* overlay,
                      size_t vertexCount);
  // The page (array slot and layer) a command starting at vertex `first` samples, or -1 for
  // plain white; draws the pending call first when the picture cannot join it.
  float PageOf(PendingCall& call, const TextureSource& texture, size_t first);
  void Flush(PendingCall& call, size_t end);  // draws the pending call up to vertex `end`
  std::vector<std::unique_ptr<PictureArray>> arrays_;
  GLuint blankArray_ = 0;  // bound where a draw call needs no second array
  GLuint pageVbo_ = 0;
  struct VertexPage {
    float page;     // which array and layer it samples
    float overlay;  // 1: a screen overlay's vertex
  };
  std::vector<VertexPage> pages_;  // per vertex
  uint64_t callSerial_ = 0;
  GLint maxArrayLayers_ = 256;
  std::map<uint64_t, GpuMesh> meshes_;       // by object handle
  std::map<uint64_t, GpuTexture> textures_;  // by owner handle
  std::map<std::pair<GLuint, std::string>, GLint> uniforms_;
  GLuint instanceVbo_ = 0, batchVao_ = 0, batchVbo_ = 0, emptyVao_ = 0;
  size_t boundInstanceBase_ = ~size_t(0);
};

}  // namespace engine
