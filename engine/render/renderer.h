#pragma once
// Renderers: what makes an object visible. Each live renderer is listed with the world's
// RenderSystem while it is enabled on an active object, and drawn by every live camera.
//
//   MeshFilter    which mesh the object shows (a mesh asset, or a built-in primitive)
//   MeshRenderer  draws that mesh with a material; bricks sharing mesh and material (or
//                 material instances that differ only in colour) are drawn instanced together

#include "engine/core/behaviour.h"
#include "engine/math/bounds.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class RenderSystem;

class Renderer : public Behaviour {
  ENGINE_TYPE(Renderer, Behaviour)
 public:
  static void Describe(TypeBuilder<Renderer>& t);

  bool castShadows = true;
  bool receiveShadows = true;
  // World sprites, text and particles are drawn in the order of their sorting layers (see
  // RenderSystem::sortingLayers), then of sortingOrder within a layer, then in list order.
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;

  // The box around what it draws, in world space.
  virtual Bounds bounds() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  RenderSystem* system_ = nullptr;
  size_t slot_ = 0;  // index in the system's list while registered
};

class MeshFilter : public Component {
  ENGINE_TYPE(MeshFilter, Component)
 public:
  static void Describe(TypeBuilder<MeshFilter>& t);

  Ref<Mesh> mesh;                                   // a mesh asset, when given
  PrimitiveShape primitive = PrimitiveShape::None;  // else a shared unit primitive

  // The mesh it shows: the asset, else the primitive, else none.
  Mesh* sharedMesh() const;
};

class MeshRenderer : public Renderer {
  ENGINE_TYPE(MeshRenderer, Renderer)
 public:
  static void Describe(TypeBuilder<MeshRenderer>& t);

  Ref<Material> sharedMaterial;  // authored; drawn in plain white when missing

  // The object's own material, made from the shared one on first use; later calls return the
  // same instance. Changing it changes this object only.
  Material* material();
  // The instance when there is one, else the shared material.
  Material* activeMaterial() const;
  void SetMaterial(Material* material);  // a new shared material; drops the instance

  Mesh* mesh() const;
  Bounds bounds() const override;

 private:
  Ref<Material> instance_;
};

}  // namespace engine
