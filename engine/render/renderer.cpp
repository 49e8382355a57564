/*
 * Ties a renderer's enabled state to the world's RenderSystem and works out what a mesh renderer
 * shows. The mesh comes from the MeshFilter on the same object; the material is the object's own
 * instance once material() has made one, else the shared one. World bounds follow from that mesh
 * and the transform.
 */
#include "engine/render/renderer.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

void Renderer::Describe(TypeBuilder<Renderer>& t) {
  t.Field("castShadows", &Renderer::castShadows)
      .Field("receiveShadows", &Renderer::receiveShadows)
      .Field("sortingLayerName", &Renderer::sortingLayerName)
      .Field("sortingOrder", &Renderer::sortingOrder);
}

Bounds Renderer::bounds() const {
  return Bounds(transform().position(), Vector3::Zero());
}

void Renderer::OnEnable() {
  RenderSystem::Of(World::Get()).Register(*this);
}
void Renderer::OnDisable() {
  if (system_) system_->Unregister(*this);
}

void MeshFilter::Describe(TypeBuilder<MeshFilter>& t) {
  t.Field("mesh", &MeshFilter::mesh).Field("primitive", &MeshFilter::primitive);
}

Mesh* MeshFilter::sharedMesh() const {
  if (Mesh* m = mesh.Get()) return m;
  if (primitive != PrimitiveShape::None) return Mesh::Primitive(primitive);
  return nullptr;
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
  t.Field("sharedMaterial", &MeshRenderer::sharedMaterial);
}

// Asking is what creates the instance, so code that only reads should use activeMaterial(), which
// creates nothing and may return null.
Material* MeshRenderer::material() {
  if (Material* m = instance_.Get()) return m;
  Material* base = sharedMaterial.Get();
  Material* copy;
  if (base) {
    copy = base->CreateCopy();
  } else {
    copy = World::Get().content().CreateAsset<Material>("Default (instance)");
  }
  instance_ = copy;
  return copy;
}

Material* MeshRenderer::activeMaterial() const {
  if (Material* m = instance_.Get()) return m;
  return sharedMaterial.Get();
}

// The instance has to go: activeMaterial() prefers it and would keep hiding the new shared
// material.
void MeshRenderer::SetMaterial(Material* m) {
  sharedMaterial = m;
  instance_ = nullptr;
}

Mesh* MeshRenderer::mesh() const {
  auto* filter = GetComponent<MeshFilter>();
  return filter ? filter->sharedMesh() : nullptr;
}

Bounds MeshRenderer::bounds() const {
  Mesh* m = mesh();
  // Without a mesh the box shrinks to a point at the object's position.
  if (!m) return Renderer::bounds();
  return m->bounds().Transformed(transform().localToWorld());
}

}  // namespace engine
