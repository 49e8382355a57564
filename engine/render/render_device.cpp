// The device's programs and buffers, the GPU copies of meshes and textures, instanced mesh draws
// and the off-screen maps (shadow, outline mask). The draw lists' picture arrays and batched
// calls are in render_device_lists.cpp.
#include "engine/render/detail/render_device.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/render/detail/shaders.h"
#include "engine/render/image.h"

namespace engine {
namespace {

GLuint Compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    throw std::runtime_error(std::string("shader does not compile: ") + log);
  }
  return s;
}

// Throws if either source fails to compile or the two do not link. Attribute locations are not
// bound here, so the shader sources have to fix the numbers that the vertex setups below use.
GLuint Link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // The program keeps attached shaders alive, so deleting them here only marks them; GL frees them
  // together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    throw std::runtime_error(std::string("shader program does not link: ") + log);
  }
  return p;
}

}  // namespace

RenderDevice::RenderDevice() {
  meshProgram = Link(shaders::MESH_VS, shaders::MESH_FS);
  shadowProgram = Link(shaders::SHADOW_VS, shaders::SHADOW_FS);
  maskProgram = Link(shaders::SHADOW_VS, shaders::MASK_FS);
  batchProgram = Link(shaders::BATCH_VS, shaders::BATCH_FS);
  outlineProgram = Link(shaders::FULLSCREEN_VS, shaders::OUTLINE_FS);

  glGenTextures(1, &whiteTexture);
  glBindTexture(GL_TEXTURE_2D, whiteTexture);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter wants mipmaps; with only level 0 present the texture would be
  // incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &batchVao_);
  glGenBuffers(1, &batchVbo_);
  // The vertex array records, per attribute, the buffer bound when its pointer is set: 0 to 2 read
  // batchVbo_, 3 reads pageVbo_. Later glBufferData calls replace the storage behind the same
  // names, so this setup is done once.
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                        reinterpret_cast<void*>(offsetof(DrawVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                        reinterpret_cast<void*>(offsetof(DrawVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DrawVertex),
                        reinterpret_cast<void*>(offsetof(DrawVertex, color)));
  // Pages have a buffer of their own because they are known only while a list is being split into
  // calls, after its vertices are uploaded.
  glGenBuffers(1, &pageVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, pageVbo_);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(VertexPage), nullptr);
  glGenVertexArrays(1, &emptyVao_);
  glBindVertexArray(0);

  // Flush binds this one-texel array to a picture slot the call does not use, so both samplers
  // have a complete texture.
  glGenTextures(1, &blankArray_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, blankArray_);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxArrayLayers_);
}

// The context has to be current still. Names that were never made are 0, which the glDelete calls
// ignore, so unused shadow or mask maps need no special case.
RenderDevice::~RenderDevice() {
  for (auto& [k, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& a : arrays_) glDeleteTextures(1, &a->id);
  GLuint textures[] = {whiteTexture, shadowTexture, maskTexture, blankArray_};
  glDeleteTextures(4, textures);
  GLuint fbos[] = {shadowFbo, maskFbo};
  glDeleteFramebuffers(2, fbos);
  GLuint buffers[] = {instanceVbo_, batchVbo_, pageVbo_};
  glDeleteBuffers(3, buffers);
  GLuint vaos[] = {batchVao_, emptyVao_};
  glDeleteVertexArrays(2, vaos);
  for (GLuint p : {meshProgram, shadowProgram, maskProgram, batchProgram, outlineProgram})
    glDeleteProgram(p);
}

// Asks the driver once per program and name, then answers from the map. A name the program lacks
// gives -1, which is cached too and which glUniform calls silently ignore.
GLint RenderDevice::Uniform(GLuint program, const char* name) {
  auto key = std::make_pair(program, std::string(name));
  auto it = uniforms_.find(key);
  if (it == uniforms_.end()) it = uniforms_.emplace(key, glGetUniformLocation(program, name)).first;
  return it->second;
}

// Returns the mesh's GPU copy, uploading again only when the mesh's version differs from the
// uploaded one; a new entry starts at ~0 to force the first upload. The reference stays valid as
// other meshes are added, since a std::map does not move its elements.
RenderDevice::GpuMesh& RenderDevice::MeshBuffers(const Mesh& mesh) {
  GpuMesh& m = meshes_[HandleKey(mesh.handle())];
  if (m.version == mesh.version()) return m;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, mesh.vertices().size() * sizeof(MeshVertex), mesh.vertices().data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices().size() * sizeof(uint32_t),
               mesh.indices().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // Per-instance attributes: a model matrix in four columns, a colour, the shadow and texture
  // flags.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Locations 3 to 6 are the matrix columns, 7 the colour, 8 the flags. Divisor 1 steps them once
  // per instance. Their pointers are left to DrawMeshInstances, as they depend on the range drawn.
  for (int i = 0; i < 6; ++i) {
    glEnableVertexAttribArray(3 + i);
    glVertexAttribDivisor(3 + i, 1);
  }
  glBindVertexArray(0);
  m.indexCount = static_cast<GLsizei>(mesh.indices().size());
  m.version = mesh.version();
  boundInstanceBase_ = ~size_t(0);
  return m;
}

// Uploads when the owner's version has changed, otherwise returns the cached texture. It is left
// bound only after an upload, not on a cached hit, so callers must bind the result themselves.
GLuint RenderDevice::Texture(const TextureSource& source) {
  if (!source.image || source.image->empty()) return whiteTexture;
  GpuTexture& t = textures_[HandleKey(source.owner)];
  if (t.version == source.version && t.id) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  const Image& img = *source.image;
  // Images are stored top row first; GL wants the bottom row first so that v = 0 is the bottom.
  std::vector<uint8_t> flipped(img.pixels.size());
  const size_t row = static_cast<size_t>(img.width) * img.channels();
  for (int y = 0; y < img.height; ++y)
    std::copy_n(&img.pixels[(img.height - 1 - y) * row], row, &flipped[y * row]);
  glBindTexture(GL_TEXTURE_2D, t.id);
  // Rows are tightly packed. At GL's default alignment of 4, an RGB picture 5 wide, 15 bytes a
  // row, would be read as 16 and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLenum format = img.channels() == 4 ? GL_RGBA : GL_RGB;
  glTexImage2D(GL_TEXTURE_2D, 0, img.channels() == 4 ? GL_RGBA8 : GL_RGB8, img.width, img.height, 0,
               format, GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.version = source.version;
  return t.id;
}

// Replaces the whole instance buffer, so the ranges given to DrawMeshInstances refer to the latest
// upload only.
void RenderDevice::UploadInstances(const std::vector<MeshInstance>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(MeshInstance), instances.data(),
               GL_STREAM_DRAW);
  boundInstanceBase_ = ~size_t(0);
}

void RenderDevice::DrawMeshInstances(const Mesh& mesh, size_t first, size_t count) {
  if (count == 0 || mesh.indices().empty()) return;
  GpuMesh& m = MeshBuffers(mesh);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = sizeof(MeshInstance);
  // The range's start goes into the attribute pointers, as this draw call takes no base instance.
  // For `first` = 10, column 2 lies 10 strides plus 32 bytes in; this relies on `model` being the
  // struct's first member.
  const size_t base = first * sizeof(MeshInstance);
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, receiveShadows)));
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr,
                          static_cast<GLsizei>(count));
  ++drawCalls;
  glBindVertexArray(0);
}

// No attributes are fed, so the caller's vertex shader has to make the three corners from the
// vertex index.
void RenderDevice::FullscreenTriangle() {
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls;
  glBindVertexArray(0);
}

// Makes the depth texture and framebuffer on first use and reallocates the texture when the size
// changes. A call that does work leaves shadowFbo bound, one that returns early does not, so
// callers bind the framebuffer they need.
void RenderDevice::EnsureShadowMap(int size) {
  if (shadowFbo && shadowSize == size) return;
  if (!shadowFbo) {
    glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowTexture);
  }
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling compares instead of returning depth: the result is 1 where the reference depth is at
  // most the stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  // There is no colour attachment, so colour drawing and reading are switched off; some GL
  // versions otherwise call the framebuffer incomplete.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("the shadow map cannot be made on this GL driver; shadows are off");
  shadowSize = size;
}

// Same scheme as EnsureShadowMap, but with a colour texture and no depth buffer, so draws into the
// mask are not depth-tested.
void RenderDevice::EnsureMask(int width, int height) {
  if (maskFbo && maskWidth == width && maskHeight == height) return;
  if (!maskFbo) {
    glGenFramebuffers(1, &maskFbo);
    glGenTextures(1, &maskTexture);
  }
  glBindTexture(GL_TEXTURE_2D, maskTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindFramebuffer(GL_FRAMEBUFFER, maskFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, maskTexture, 0);
  maskWidth = width;
  maskHeight = height;
}

}  // namespace engine
