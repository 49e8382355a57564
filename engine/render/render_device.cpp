#include "engine/render/render_device.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/shaders.h"

namespace engine {
namespace {

uint64_t Key(ObjectHandle h) { return (static_cast<uint64_t>(h.generation) << 32) | h.index; }

// A vertex's page: the picture array's slot in the draw call times this, plus the layer; -1 is
// plain white.
constexpr float PAGE_SLOT = 4096;
constexpr size_t PICTURE_BYTES_PER_ARRAY = size_t(64) << 20;

void SetPictureFilters(GLenum target) {
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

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

GLuint Link(const char* vs, const char* fs) {
  GLuint p = glCreateProgram();
  GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  glGenBuffers(1, &instanceVbo_);
  glGenVertexArrays(1, &batchVao_);
  glGenBuffers(1, &batchVbo_);
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(DrawVertex), reinterpret_cast<void*>(offsetof(DrawVertex, color)));
  glGenBuffers(1, &pageVbo_);
  glBindBuffer(GL_ARRAY_BUFFER, pageVbo_);
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(VertexPage), nullptr);
  glGenVertexArrays(1, &emptyVao_);
  glBindVertexArray(0);

  glGenTextures(1, &blankArray_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, blankArray_);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGetIntegerv(GL_MAX_ARRAY_TEXTURE_LAYERS, &maxArrayLayers_);
}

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
  for (GLuint p : {meshProgram, shadowProgram, maskProgram, batchProgram, outlineProgram}) glDeleteProgram(p);
}

GLint RenderDevice::Uniform(GLuint program, const char* name) {
  auto key = std::make_pair(program, std::string(name));
  auto it = uniforms_.find(key);
  if (it == uniforms_.end()) it = uniforms_.emplace(key, glGetUniformLocation(program, name)).first;
  return it->second;
}

RenderDevice::GpuMesh& RenderDevice::MeshBuffers(const Mesh& mesh) {
  GpuMesh& m = meshes_[Key(mesh.handle())];
  if (m.version == mesh.version()) return m;
  if (!m.vao) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
  }
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, mesh.vertices().size() * sizeof(MeshVertex), mesh.vertices().data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, mesh.indices().size() * sizeof(uint32_t), mesh.indices().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // Per-instance attributes: a model matrix in four columns, a colour, the shadow and texture
  // flags.
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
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

GLuint RenderDevice::Texture(const TextureSource& source) {
  if (!source.image || source.image->empty()) return whiteTexture;
  GpuTexture& t = textures_[Key(source.owner)];
  if (t.version == source.version && t.id) return t.id;
  if (!t.id) glGenTextures(1, &t.id);
  const Image& img = *source.image;
  // Images are stored top row first; GL wants the bottom row first so that v = 0 is the bottom.
  std::vector<uint8_t> flipped(img.pixels.size());
  const size_t row = static_cast<size_t>(img.width) * img.channels();
  for (int y = 0; y < img.height; ++y)
    std::copy_n(&img.pixels[(img.height - 1 - y) * row], row, &flipped[y * row]);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLenum format = img.channels() == 4 ? GL_RGBA : GL_RGB;
  glTexImage2D(GL_TEXTURE_2D, 0, img.channels() == 4 ? GL_RGBA8 : GL_RGB8, img.width, img.height, 0, format,
               GL_UNSIGNED_BYTE, flipped.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  t.version = source.version;
  return t.id;
}

void RenderDevice::UploadInstances(const std::vector<MeshInstance>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, instances.size() * sizeof(MeshInstance), instances.data(), GL_STREAM_DRAW);
  boundInstanceBase_ = ~size_t(0);
}

void RenderDevice::DrawMeshInstances(const Mesh& mesh, size_t first, size_t count) {
  if (count == 0 || mesh.indices().empty()) return;
  GpuMesh& m = MeshBuffers(mesh);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  const GLsizei stride = sizeof(MeshInstance);
  const size_t base = first * sizeof(MeshInstance);
  for (int c = 0; c < 4; ++c)
    glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + c * 4 * sizeof(float)));
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(MeshInstance, color)));
  glVertexAttribPointer(8, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<void*>(base + offsetof(MeshInstance, receiveShadows)));
  glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
  ++drawCalls;
  glBindVertexArray(0);
}

RenderDevice::PictureArray& RenderDevice::ArrayFor(int width, int height) {
  for (auto& a : arrays_)
    if (a->width == width && a->height == height) return *a;
  auto& a = *arrays_.emplace_back(std::make_unique<PictureArray>());
  a.width = width;
  a.height = height;
  return a;
}

int RenderDevice::LayerLimit(const PictureArray& a) const {
  const size_t layerBytes = static_cast<size_t>(a.width) * a.height * 4;
  const int byMemory =
      static_cast<int>(std::min<size_t>(PICTURE_BYTES_PER_ARRAY / layerBytes, 1 << 20));
  return std::max(1, std::min({pictureLayerLimit, static_cast<int>(maxArrayLayers_), byMemory}));
}

void RenderDevice::Resize(PictureArray& a, int capacity) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D_ARRAY, id);
  int levels = 1;
  for (int side = std::max(a.width, a.height); side > 1; side /= 2) ++levels;
  glTexStorage3D(GL_TEXTURE_2D_ARRAY, levels, GL_RGBA8, a.width, a.height, capacity);
  SetPictureFilters(GL_TEXTURE_2D_ARRAY);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (size_t i = 0; i < a.layers.size(); ++i)
    if (!a.layers[i].pixels.empty())
      glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, static_cast<GLint>(i), a.width, a.height, 1,
                      GL_RGBA, GL_UNSIGNED_BYTE, a.layers[i].pixels.data());
  if (a.id) glDeleteTextures(1, &a.id);
  a.id = id;
  a.capacity = capacity;
  a.mipmapsStale = true;
}

int RenderDevice::Place(PictureArray& a, const TextureSource& source) {
  const uint64_t owner = Key(source.owner);
  int layer = -1;
  if (auto it = a.byOwner.find(owner); it != a.byOwner.end()) {
    layer = it->second;
    if (a.layers[layer].version == source.version) {
      a.layers[layer].lastCall = callSerial_;
      return layer;
    }
  } else if (static_cast<int>(a.layers.size()) < LayerLimit(a)) {
    layer = static_cast<int>(a.layers.size());
    a.layers.emplace_back();
  } else {
    // The least recently drawn picture gives way, unless the pending call samples it too.
    for (int i = 0; i < static_cast<int>(a.layers.size()); ++i)
      if (a.layers[i].lastCall < callSerial_ &&
          (layer < 0 || a.layers[i].lastCall < a.layers[layer].lastCall))
        layer = i;
    if (layer < 0) return -1;
    a.byOwner.erase(a.layers[layer].owner);
  }
  PictureArray::Layer& l = a.layers[layer];
  l.owner = owner;
  l.version = source.version;
  l.lastCall = callSerial_;
  a.byOwner[owner] = layer;
  // Images are stored top row first; GL wants the bottom row first so that v = 0 is the bottom.
  const Image& img = *source.image;
  l.pixels.resize(static_cast<size_t>(img.width) * img.height * 4);
  const int channels = img.channels();
  for (int y = 0; y < img.height; ++y) {
    const uint8_t* from =
        &img.pixels[static_cast<size_t>(img.height - 1 - y) * img.width * channels];
    uint8_t* to = &l.pixels[static_cast<size_t>(y) * img.width * 4];
    if (channels == 4) {
      std::copy_n(from, static_cast<size_t>(img.width) * 4, to);
      continue;
    }
    for (int x = 0; x < img.width; ++x, from += channels, to += 4) {
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
      to[3] = 255;
    }
  }
  if (layer >= a.capacity) {
    Resize(a, std::min(LayerLimit(a), std::max({4, a.capacity * 2, layer + 1})));
  } else {
    glBindTexture(GL_TEXTURE_2D_ARRAY, a.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, layer, a.width, a.height, 1, GL_RGBA,
                    GL_UNSIGNED_BYTE, l.pixels.data());
    a.mipmapsStale = true;
  }
  return layer;
}

void RenderDevice::DrawList(const engine::DrawList& list, const Matrix4x4& matrix) {
  DrawLists(list, matrix, nullptr, Matrix4x4::Identity());
}

void RenderDevice::DrawLists(const engine::DrawList& list, const Matrix4x4& matrix,
                             const engine::DrawList* overlay, const Matrix4x4& overlayMatrix) {
  const engine::DrawList* parts[2] = {&list, overlay && !overlay->empty() ? overlay : nullptr};
  const size_t firstOverlayVertex = list.vertices().size();
  const size_t vertexCount = firstOverlayVertex + (parts[1] ? parts[1]->vertices().size() : 0);
  if (vertexCount == 0) return;
  glUseProgram(batchProgram);
  glUniformMatrix4fv(Uniform(batchProgram, "uMatrix"), 1, GL_FALSE, matrix.m);
  glUniformMatrix4fv(Uniform(batchProgram, "uOverlayMatrix"), 1, GL_FALSE, overlayMatrix.m);
  glUniform1i(Uniform(batchProgram, "uPictures0"), 2);
  glUniform1i(Uniform(batchProgram, "uPictures1"), 3);
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(DrawVertex)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0,
                  static_cast<GLsizeiptr>(firstOverlayVertex * sizeof(DrawVertex)),
                  list.vertices().data());
  if (parts[1])
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstOverlayVertex * sizeof(DrawVertex)),
                    static_cast<GLsizeiptr>(parts[1]->vertices().size() * sizeof(DrawVertex)),
                    parts[1]->vertices().data());
  glBindBuffer(GL_ARRAY_BUFFER, pageVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(VertexPage)), nullptr,
               GL_STREAM_DRAW);
  pages_.resize(vertexCount);

  // A call samples up to two arrays; the runs of commands are gathered until a third array is
  // needed or a picture finds no free layer, and then drawn.
  PictureArray* bound[2] = {nullptr, nullptr};
  size_t start = 0;
  ++callSerial_;
  auto draw = [&](size_t end) {
    if (end <= start) return;
    glBindBuffer(GL_ARRAY_BUFFER, pageVbo_);
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start * sizeof(VertexPage)),
                    static_cast<GLsizeiptr>((end - start) * sizeof(VertexPage)),
                    pages_.data() + start);
    for (int slot = 0; slot < 2; ++slot) {
      glActiveTexture(GL_TEXTURE2 + slot);
      PictureArray* a = bound[slot];
      glBindTexture(GL_TEXTURE_2D_ARRAY, a ? a->id : blankArray_);
      if (a && a->mipmapsStale) {
        glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
        a->mipmapsStale = false;
      }
    }
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(end - start));
    ++drawCalls;
    start = end;
    bound[0] = bound[1] = nullptr;
    ++callSerial_;
  };
  for (int part = 0; part < 2; ++part) {
    if (!parts[part]) continue;
    const size_t base = part ? firstOverlayVertex : 0;
    const float overlayFlag = part ? 1.0f : 0.0f;
    for (const auto& cmd : parts[part]->commands()) {
      const size_t first = base + cmd.first;
      float page = -1;
      const Image* image = cmd.texture.image;
      if (image && !image->empty()) {
        PictureArray& array = ArrayFor(image->width, image->height);
        int slot = &array == bound[0]   ? 0
                   : &array == bound[1] ? 1
                   : !bound[0]          ? 0
                   : !bound[1]          ? 1
                                        : -1;
        if (slot < 0) {
          draw(first);
          slot = 0;
        }
        int layer = Place(array, cmd.texture);
        if (layer < 0) {
          draw(first);
          slot = 0;
          layer = Place(array, cmd.texture);
        }
        bound[slot] = &array;
        page = static_cast<float>(slot) * PAGE_SLOT + static_cast<float>(layer);
      }
      std::fill_n(pages_.begin() + static_cast<std::ptrdiff_t>(first), cmd.count,
                  VertexPage{page, overlayFlag});
    }
  }
  draw(vertexCount);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

void RenderDevice::FullscreenTriangle() {
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls;
  glBindVertexArray(0);
}

void RenderDevice::EnsureShadowMap(int size) {
  if (shadowFbo && shadowSize == size) return;
  if (!shadowFbo) {
    glGenFramebuffers(1, &shadowFbo);
    glGenTextures(1, &shadowTexture);
  }
  glBindTexture(GL_TEXTURE_2D, shadowTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    Log::Error("the shadow map cannot be made on this GL driver; shadows are off");
  shadowSize = size;
}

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
