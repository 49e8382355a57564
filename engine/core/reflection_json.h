#pragma once
// For the source files that read JSON values themselves: the codecs' Load functions and content
// loading. Headers include reflection.h instead, which only names the JSON type.

#include <cstddef>
#include <nlohmann/json.hpp>

#include "engine/core/reflection.h"

namespace engine {

// A number that fits a float; a double beyond the float range fails instead of becoming
// infinity (or undefined behaviour).
float LoadFloatNumber(const Json& j, LoadContext& ctx);

// Reads a JSON list of minCount to maxCount numbers into `out`.
void LoadFloats(const Json& j, float* out, size_t minCount, size_t maxCount, LoadContext& ctx);

}  // namespace engine
