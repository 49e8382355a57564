// The draw lists' side of the device: the picture arrays their sprites and glyphs are sampled
// from (a layer per picture, the least recently drawn giving way), and the batched calls that
// draw a list, split only where a third array is needed at once or an array runs out of room.
#include <algorithm>

#include "engine/render/detail/render_device.h"
#include "engine/render/image.h"

namespace engine {
namespace {

// A vertex's page: the picture array's slot in the draw call times this, plus the layer; -1 is
// plain white.
constexpr float PAGE_SLOT = 4096;
// Counts the base level only; mipmaps add about a third on top.
constexpr size_t PICTURE_BYTES_PER_ARRAY = size_t(64) << 20;

void SetPictureFilters(GLenum target) {
  glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Pictures share an array only at exactly equal size, so no texture coordinates need scaling. A
// new array gets no GL texture here; Resize makes it when Place stores a picture.
RenderDevice::PictureArray& RenderDevice::ArrayFor(int width, int height) {
  for (auto& a : arrays_)
    if (a->width == width && a->height == height) return *a;
  auto& a = *arrays_.emplace_back(std::make_unique<PictureArray>());
  a.width = width;
  a.height = height;
  return a;
}

// The smallest of three limits, but at least 1. A 1024 by 1024 picture takes 4 MiB a layer, so 16
// fit the budget; one of 8192 by 4096 takes 128 MiB, gives 0 and is raised to 1. Width and height
// must not be 0.
int RenderDevice::LayerLimit(const PictureArray& a) const {
  const size_t layerBytes = static_cast<size_t>(a.width) * a.height * 4;
  const int byMemory =
      static_cast<int>(std::min<size_t>(PICTURE_BYTES_PER_ARRAY / layerBytes, 1 << 20));
  return std::max(1, std::min({pictureLayerLimit, static_cast<int>(maxArrayLayers_), byMemory}));
}

// Storage made by glTexStorage3D cannot grow, so a larger texture is made and refilled from the
// pixels kept in each layer. A pending call holds the PictureArray, not its id, and so draws from
// the new texture.
void RenderDevice::Resize(PictureArray& a, int capacity) {
  GLuint id = 0;
  glGenTextures(1, &id);
  glBindTexture(GL_TEXTURE_2D_ARRAY, id);
  int levels = 1;
  // For 300 by 200 the side runs 300, 150, 75, 37, 18, 9, 4, 2, giving 9 levels down to one texel.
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

// Returns the layer holding the source's picture, or -1 if the array is full and the pending call
// uses every layer. Each hit or store stamps the layer with callSerial_, which protects it from
// eviction until the next Flush. A changed version keeps its layer and is uploaded again.
int RenderDevice::Place(PictureArray& a, const TextureSource& source) {
  const uint64_t owner = HandleKey(source.owner);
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
    // Without this the evicted owner would still map to a layer that now holds another's picture.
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
    // Layers are RGBA whatever the image has, so an image without four channels gets opaque alpha;
    // it must have at least three.
    for (int x = 0; x < img.width; ++x, from += channels, to += 4) {
      to[0] = from[0], to[1] = from[1], to[2] = from[2];
      to[3] = 255;
    }
  }
  // Doubling from 4 gives capacities 4, 8, 16, up to the limit. Resize also uploads the new
  // picture, already stored in its layer, so only the other branch uploads it alone.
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

// Puts both lists into one vertex buffer, the overlay last, so that they can share a draw call; a
// flag per vertex marks the overlay's. With 300 vertices in `list`, overlay vertex 6 becomes 306.
// Commands must cover their vertices in order, as Flush draws unbroken ranges.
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
  UploadVertices(list, parts[1], vertexCount);

  // A call samples up to two arrays; the runs of commands are gathered until a third array is
  // needed or a picture finds no free layer, and then drawn.
  PendingCall call;
  ++callSerial_;
  for (int part = 0; part < 2; ++part) {
    if (!parts[part]) continue;
    const size_t base = part ? firstOverlayVertex : 0;
    const float overlayFlag = part ? 1.0f : 0.0f;
    for (const auto& cmd : parts[part]->commands()) {
      const size_t first = base + cmd.first;
      // PageOf comes before the fill because it may draw everything before `first`; the new page
      // belongs to the call after that.
      const float page = PageOf(call, cmd.texture, first);
      std::fill_n(pages_.begin() + static_cast<std::ptrdiff_t>(first), cmd.count,
                  VertexPage{page, overlayFlag});
    }
  }
  Flush(call, vertexCount);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(0);
}

void RenderDevice::UploadVertices(const engine::DrawList& list, const engine::DrawList* overlay,
                                  size_t vertexCount) {
  const size_t firstOverlayVertex = list.vertices().size();
  glBindVertexArray(batchVao_);
  glBindBuffer(GL_ARRAY_BUFFER, batchVbo_);
  // Passing null gives the buffer fresh storage, so the driver need not wait for earlier draws
  // still reading the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(DrawVertex)), nullptr,
               GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0,
                  static_cast<GLsizeiptr>(firstOverlayVertex * sizeof(DrawVertex)),
                  list.vertices().data());
  if (overlay)
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(firstOverlayVertex * sizeof(DrawVertex)),
                    static_cast<GLsizeiptr>(overlay->vertices().size() * sizeof(DrawVertex)),
                    overlay->vertices().data());
  glBindBuffer(GL_ARRAY_BUFFER, pageVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCount * sizeof(VertexPage)), nullptr,
               GL_STREAM_DRAW);
  pages_.resize(vertexCount);
}

// Gives the page for a command's vertices, first drawing the pending call if it cannot take the
// picture. A command without a picture returns -1 and joins whatever call is pending. Slot 1,
// layer 7 gives 4103.
float RenderDevice::PageOf(PendingCall& call, const TextureSource& texture, size_t first) {
  const Image* image = texture.image;
  if (!image || image->empty()) return -1;
  PictureArray& array = ArrayFor(image->width, image->height);
  int slot = &array == call.bound[0]   ? 0
             : &array == call.bound[1] ? 1
             : !call.bound[0]          ? 0
             : !call.bound[1]          ? 1
                                       : -1;
  if (slot < 0) {
    Flush(call, first);
    slot = 0;
  }
  int layer = Place(array, texture);
  // Flush raises callSerial_, so the layers of the call just drawn become evictable and the second
  // Place finds one.
  if (layer < 0) {
    Flush(call, first);
    slot = 0;
    layer = Place(array, texture);
  }
  call.bound[slot] = &array;
  return static_cast<float>(slot) * PAGE_SLOT + static_cast<float>(layer);
}

// Draws the vertices from call.start up to `end` and leaves the call empty, starting at `end`.
// batchVao_ must still be bound from UploadVertices.
void RenderDevice::Flush(PendingCall& call, size_t end) {
  if (end <= call.start) return;
  const size_t start = call.start;
  glBindBuffer(GL_ARRAY_BUFFER, pageVbo_);
  glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(start * sizeof(VertexPage)),
                  static_cast<GLsizeiptr>((end - start) * sizeof(VertexPage)),
                  pages_.data() + start);
  for (int slot = 0; slot < 2; ++slot) {
    glActiveTexture(GL_TEXTURE2 + slot);
    PictureArray* a = call.bound[slot];
    glBindTexture(GL_TEXTURE_2D_ARRAY, a ? a->id : blankArray_);
    // Rebuilding here, not in Place, covers many newly stored pictures with one pass.
    if (a && a->mipmapsStale) {
      glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
      a->mipmapsStale = false;
    }
  }
  glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(end - start));
  ++drawCalls;
  call.start = end;
  call.bound[0] = call.bound[1] = nullptr;
  ++callSerial_;
}

}  // namespace engine
