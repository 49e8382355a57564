#pragma once
// Private to engine/render: the GL programs, buffers and the GPU copies of meshes and pictures.
// Made on the first drawn frame, released with the render system while the context is current.

#include <map>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl.h"
#include "engine/render/mesh.h"

namespace engine {

struct MeshInstance {
  float model[16];
  float color[4];
  float receiveShadows;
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
  // Draws a draw list with `matrix` (blending on; depth state as the caller set it).
  void DrawList(const engine::DrawList& list, const Matrix4x4& matrix);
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
  std::map<uint64_t, GpuMesh> meshes_;  // by object handle
  std::map<uint64_t, GpuTexture> textures_;  // by owner handle
  std::map<std::pair<GLuint, std::string>, GLint> uniforms_;
  GLuint instanceVbo_ = 0, batchVao_ = 0, batchVbo_ = 0, emptyVao_ = 0;
  size_t boundInstanceBase_ = ~size_t(0);
};

}  // namespace engine
