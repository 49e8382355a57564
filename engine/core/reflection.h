#pragma once
// Reflection: one description per component and asset type, used for three things only:
// loading content, copying objects (Instantiate) and calling actions from authored events.
//
// A type describes itself with ENGINE_TYPE and an optional static Describe function:
//
//   class Brick : public InventoryItem {
//     ENGINE_TYPE(Brick, InventoryItem)
//    public:
//     static void Describe(engine::TypeBuilder<Brick>& t) {
//       t.Field("destroyOnChop", &Brick::destroyOnChop);
//     }
//     bool destroyOnChop = false;   // authored
//     Color color;                  // runtime: not described, so copies start at the default
//   };
//
// Only described fields are loaded and copied; everything else is runtime state that starts at
// its default in every copy. A type becomes known by name (for content files) the first time its
// StaticType() is asked for; each library has a Register…Types() function that asks for all of its
// types at start-up.
//
// Libraries that must not collide with the game's short names register under a namespaced name:
//
//   class Pickable : public engine::Behaviour {
//     ENGINE_TYPE_NAMED(Pickable, "Stackyard.Pickables.Pickable", engine::Behaviour)
//   };
//
// Two different types asking for the same name is a start-up error (RegistrationError) that
// names the headers of both, so it is fixed before any content is read.
//
// Interfaces (plain abstract classes, not Objects) get a description of their own with
// ENGINE_INTERFACE, and a type lists the ones it implements in Describe:
//
//   class IInteractor { ENGINE_INTERFACE(IInteractor, "Stackyard.Inventory.IInteractor") … };
//   static void Describe(engine::TypeBuilder<Mover>& t) { t.Implements<IInteractor>(); }
//
// SceneObject::GetInterface<I>() then finds the first component whose description (or a base's)
// lists I, by comparing descriptions, never names.
//
// Type tests: every description has a small id and knows the ids of its bases, so "is this
// object a T" (TypeInfo::DerivesFrom, Cast<T>, GetComponent<T>, the world's look-ups) is one
// comparison. Only a class without a description of its own (no ENGINE_TYPE in it) is told apart
// by dynamic_cast, since it shares its base's description.

// The parts: reflection_types.h (TypeInfo, the registry, the load and copy contexts, type
// tests), reflection_codecs.h (how each kind of field is read and copied), reflection_builders.h
// (TypeBuilder and the ENGINE_TYPE macros). None of them compiles the JSON library; a source file
// that reads JSON values itself (a codec's Load) includes engine/core/reflection_json.h.

#include "engine/core/reflection_builders.h"
#include "engine/core/reflection_codecs.h"
#include "engine/core/reflection_types.h"
