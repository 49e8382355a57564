#pragma once
// The non-template loaders behind the field codecs of reflection_codecs.h. The codec templates
// only describe a field's shape (an integer's bounds, an enum's names, how to size a list or
// reach a record's fields) and call these, so a header that describes a type never compiles
// the JSON library: the code that looks inside a JSON value is compiled once, in
// engine/core/reflection_codecs.cpp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/reflection_types.h"

namespace engine::detail {

// The bounds of an integer type; `lowest` is 0 for unsigned types.
struct WholeNumberRange {
  int64_t lowest;
  uint64_t max;
};

// A whole number inside `range`, from an integer or a whole float, returned as its value modulo
// 2^64 (the caller converts it back to its type). A fraction or a value outside fails.
uint64_t LoadWholeNumber(const Json& j, const WholeNumberRange& range, LoadContext& ctx);

// A float or a double field: a number, or "max", "-max", "infinity", "-infinity".
float LoadFloatField(const Json& j, LoadContext& ctx);
double LoadDoubleField(const Json& j, LoadContext& ctx);

// An enum: its underlying type's bounds and, when it has them, its value names.
struct EnumEntry {
  const char* name;
  uint64_t value;  // as LoadWholeNumber returns it
};
struct EnumShape {
  WholeNumberRange range;
  bool named = false;
  std::vector<EnumEntry> entries;
};
uint64_t LoadEnum(const Json& j, const EnumShape& shape, LoadContext& ctx);

// A reference: null, a content path, or {"ref": id, "component": type} resolved once the file
// is read. `assign` receives the object (now or later), checked to be a `want()` (asked for
// only when the reference names something, so a null reference registers no type).
void LoadReference(const Json& j, const TypeInfo& (*want)(), LoadContext& ctx,
                   std::function<void(Object*)> assign);

// A list: `resize` empties the list and gives it `count` default items, then each item is read
// in place by `loadItem` (deferred references keep pointers into the list, so it is never
// resized again).
struct ListOps {
  void (*resize)(void* list, size_t count);
  void (*loadItem)(const Json& item, void* list, size_t index, LoadContext& ctx);
};
void LoadList(const Json& j, void* list, const ListOps& ops, LoadContext& ctx);

// A plain record's fields, by name; the entry of the last field described under a name wins.
struct RecordField {
  std::string name;
  std::function<void(void* record, const Json&, LoadContext&)> load;
  std::function<void(const void* source, void* copy, CopyContext&)> copy;
};
void LoadRecord(const Json& j, void* record, const std::vector<RecordField>& fields,
                LoadContext& ctx);

}  // namespace engine::detail
