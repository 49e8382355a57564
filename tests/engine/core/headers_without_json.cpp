// Describing a type must not compile the JSON library: the headers a component includes only
// name the JSON type, and the code that reads JSON values lives in the codec sources. This file
// includes them on their own and stops the build if one of them brings the library in.
// (scripts/check-layers holds every header of the engine, the foundation library, the kit and
// the game to the same rule by their includes; this one asks the compiler.)
#include "engine/core/behaviour.h"
#include "engine/core/content.h"
#include "engine/core/event.h"
#include "engine/core/input.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

#ifdef INCLUDE_NLOHMANN_JSON_HPP_
#error \
    "a header of engine/core includes <nlohmann/json.hpp>; include it in the source file that reads JSON"
#endif
